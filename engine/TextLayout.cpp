// UTF-8 decoding and the line breaking shared by both kinds of label.
#include "engine/Label.h"

namespace eng {

std::vector<uint32_t> DecodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        int extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) { cp = c; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + size_t(k) >= n || (s[i + size_t(k)] & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (s[i + size_t(k)] & 0x3F);
        }
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

std::string EncodeUtf8(const std::vector<uint32_t>& cps) {
    std::string out;
    out.reserve(cps.size());
    for (uint32_t cp : cps) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

bool IsBreakAnywhereCodepoint(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF)     // CJK radicals, punctuation, kana, ideographs
           || (cp >= 0xAC00 && cp <= 0xD7AF)  // hangul syllables
           || (cp >= 0xF900 && cp <= 0xFAFF)  // compatibility ideographs
           || (cp >= 0xFE30 && cp <= 0xFE4F)  // compatibility forms
           || (cp >= 0xFF00 && cp <= 0xFFEF)  // full-width forms and punctuation
           || (cp >= 0x20000 && cp <= 0x2FFFF);
}

namespace {

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

void TrimTrailingSpaces(TextLine& line) {
    while (!line.empty() && IsSpace(line.back())) line.pop_back();
}

// Closing punctuation of Chinese and Japanese text: it stays at the end of
// the line with the character it follows, never opens a line on its own.
bool IsNoLineStart(uint32_t cp) {
    switch (cp) {
        case 0x3001: case 0x3002:                  // 、 。
        case 0xFF0C: case 0xFF0E: case 0xFF01:     // ， ． ！
        case 0xFF1F: case 0xFF1A: case 0xFF1B:     // ？ ： ；
        case 0xFF09: case 0x300B: case 0x300D:     // ） 》 」
        case 0x300F: case 0x3011: case 0x201D:     // 』 】 ”
        case 0x2019: case 0x2026: case 0x30FC:     // ’ … ー
            return true;
        default:
            return false;
    }
}

// May a new line start at position i of `line` (before line[i])?
bool CanBreakBefore(const TextLine& line, size_t i, bool breakAnywhere) {
    if (i == 0) return false;
    if (IsNoLineStart(line[i])) return false;
    if (breakAnywhere) return true;
    return IsSpace(line[i - 1]) || IsBreakAnywhereCodepoint(line[i]) ||
           IsBreakAnywhereCodepoint(line[i - 1]);
}

void WrapParagraph(const TextLine& para, float maxWidth, bool breakAnywhere,
                   const std::function<float(const TextLine&)>& measure, std::vector<TextLine>& out) {
    TextLine cur;
    for (uint32_t c : para) {
        if (cur.empty() && IsSpace(c) && !out.empty() && maxWidth > 0) {
            // Spaces that a wrap left at the start of a continuation line are dropped.
            continue;
        }
        cur.push_back(c);
        if (maxWidth <= 0 || cur.size() == 1 || measure(cur) <= maxWidth) continue;
        if (IsSpace(c)) {
            // The space that overflows ends the line.
            cur.pop_back();
            TrimTrailingSpaces(cur);
            out.push_back(cur);
            cur.clear();
            continue;
        }
        // Find the last place the line may break, at or before the new character.
        size_t bp = 0;
        for (size_t i = cur.size() - 1; i > 0; --i) {
            if (CanBreakBefore(cur, i, breakAnywhere)) { bp = i; break; }
        }
        if (bp == 0) bp = cur.size() - 1;  // one word wider than the line: cut it here
        TextLine head(cur.begin(), cur.begin() + long(bp));
        TextLine tail(cur.begin() + long(bp), cur.end());
        TrimTrailingSpaces(head);
        out.push_back(head);
        size_t lead = 0;
        while (lead < tail.size() && IsSpace(tail[lead])) ++lead;
        cur.assign(tail.begin() + long(lead), tail.end());
        // The carried-over part can itself be too wide (e.g. a long word after a
        // space): cut it character by character.
        while (cur.size() > 1 && measure(cur) > maxWidth) {
            TextLine piece;
            size_t k = 0;
            for (; k < cur.size(); ++k) {
                piece.push_back(cur[k]);
                if (piece.size() > 1 && measure(piece) > maxWidth) { piece.pop_back(); break; }
            }
            out.push_back(piece);
            cur.erase(cur.begin(), cur.begin() + long(piece.size()));
        }
    }
    if (maxWidth > 0) TrimTrailingSpaces(cur);
    out.push_back(cur);
}

}  // namespace

std::vector<TextLine> WrapTextLines(const TextLine& text, float maxWidth, bool breakAnywhere,
                                    const std::function<float(const TextLine&)>& measure) {
    std::vector<TextLine> lines;
    if (text.empty()) return lines;
    TextLine para;
    for (uint32_t c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            std::vector<TextLine> wrapped;
            WrapParagraph(para, maxWidth, breakAnywhere, measure, wrapped);
            lines.insert(lines.end(), wrapped.begin(), wrapped.end());
            para.clear();
        } else {
            para.push_back(c);
        }
    }
    std::vector<TextLine> wrapped;
    WrapParagraph(para, maxWidth, breakAnywhere, measure, wrapped);
    lines.insert(lines.end(), wrapped.begin(), wrapped.end());
    return lines;
}

}  // namespace eng
