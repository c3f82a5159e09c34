// UTF-8 decoding and the line breaking shared by both kinds of label.
#include "engine/Label.h"

#include <algorithm>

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

// The mark a text puts between two words of a script written without spaces
// (U+200B, zero width space): where such a text has marks, its lines break
// only there, at spaces and after punctuation. It is never drawn.
constexpr uint32_t kWordBreak = 0x200B;

// Punctuation of Chinese text after which a line may always end.
bool IsCjkPunctuation(uint32_t cp) { return IsNoLineStart(cp) && cp != 0x30FC; }

struct Paragraph {
    TextLine text;            // without the word marks
    std::vector<char> mark;   // mark[i]: a word mark stood before text[i]
    bool marked = false;      // the paragraph has word marks
    bool cjk = false;         // it has characters of a script without spaces
};

// May a new line start at text[i]?
bool CanBreakBefore(const Paragraph& p, size_t i, bool breakAnywhere) {
    const TextLine& t = p.text;
    if (i == 0 || i >= t.size()) return false;
    if (IsNoLineStart(t[i])) return false;
    if (breakAnywhere) return true;
    if (IsSpace(t[i - 1]) || IsSpace(t[i])) return true;
    const bool here = IsBreakAnywhereCodepoint(t[i]), before = IsBreakAnywhereCodepoint(t[i - 1]);
    if (!here && !before) return false;
    if (!p.marked) return true;
    // A marked text keeps its words whole; a letter or digit run next to a
    // Chinese character is a word boundary of its own.
    return p.mark[i] || IsCjkPunctuation(t[i - 1]) || here != before;
}

// Greedy lines of at most maxWidth (one character at least), as [start, end) ranges.
// `cuts` counts the words cut because they were wider than a line.
std::vector<std::pair<size_t, size_t>> Greedy(const Paragraph& p, float maxWidth, bool breakAnywhere,
                                              const std::function<float(const TextLine&)>& measure, int& cuts) {
    cuts = 0;
    const TextLine& t = p.text;
    std::vector<std::pair<size_t, size_t>> lines;
    auto width = [&](size_t a, size_t b) { return measure(TextLine(t.begin() + long(a), t.begin() + long(b))); };
    size_t start = 0;
    const size_t n = t.size();
    for (bool first = true;; first = false) {
        // Spaces that a wrap left at the start of a continuation line are dropped.
        if (!first)
            while (start < n && IsSpace(t[start])) ++start;
        size_t end = std::min(n, start + 1);
        while (end < n && width(start, end + 1) <= maxWidth) ++end;
        if (end >= n) {
            lines.emplace_back(start, n);
            return lines;
        }
        size_t bp = 0;
        for (size_t i = end; i > start; --i)
            if (CanBreakBefore(p, i, breakAnywhere)) {
                bp = i;
                break;
            }
        if (bp == 0) {
            bp = end;  // one word wider than the line: cut it where it overflows
            ++cuts;
        }
        lines.emplace_back(start, bp);
        start = bp;
    }
}

// The lines of p, as [start, end) ranges of its text.
std::vector<std::pair<size_t, size_t>> Lines(const Paragraph& p, float maxWidth, bool breakAnywhere,
                                             const std::function<float(const TextLine&)>& measure) {
    int cuts = 0, narrowCuts = 0;
    std::vector<std::pair<size_t, size_t>> lines = Greedy(p, maxWidth, breakAnywhere, measure, cuts);
    // Chinese lines are evened out: the narrowest width that needs no more
    // lines, so no character or two is left alone on the last line and
    // every line reads as part of one block.
    if (p.cjk && lines.size() > 1) {
        float lo = maxWidth * 0.4f, hi = maxWidth;
        for (int step = 0; step < 12 && hi - lo > 0.5f; ++step) {
            const float mid = (lo + hi) * 0.5f;
            if (Greedy(p, mid, breakAnywhere, measure, narrowCuts).size() <= lines.size() && narrowCuts <= cuts)
                hi = mid;
            else
                lo = mid;
        }
        lines = Greedy(p, hi, breakAnywhere, measure, narrowCuts);
    }
    return lines;
}

// Sentence ends of Chinese text: 。！？
bool IsSentenceEnd(uint32_t cp) { return cp == 0x3002 || cp == 0xFF01 || cp == 0xFF1F; }

Paragraph Slice(const Paragraph& p, size_t a, size_t b) {
    Paragraph s;
    s.text.assign(p.text.begin() + long(a), p.text.begin() + long(b));
    s.mark.assign(p.mark.begin() + long(a), p.mark.begin() + long(b));
    s.marked = p.marked;
    s.cjk = p.cjk;
    return s;
}

void WrapParagraph(const Paragraph& p, float maxWidth, bool breakAnywhere,
                   const std::function<float(const TextLine&)>& measure, std::vector<TextLine>& out) {
    const TextLine& t = p.text;
    if (maxWidth <= 0 || t.empty()) {
        out.push_back(t);
        return;
    }
    std::vector<std::pair<size_t, size_t>> lines = Lines(p, maxWidth, breakAnywhere, measure);
    // A Chinese question or sentence followed by another starts its own line
    // when that takes no more lines than running them on.
    if (p.cjk && lines.size() > 1) {
        std::vector<std::pair<size_t, size_t>> bySentence;
        size_t from = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            const bool end = i + 1 == t.size() || (IsSentenceEnd(t[i]) && !IsNoLineStart(t[i + 1]));
            if (!end) continue;
            for (const auto& [a, b] : Lines(Slice(p, from, i + 1), maxWidth, breakAnywhere, measure))
                bySentence.emplace_back(from + a, from + b);
            from = i + 1;
        }
        if (bySentence.size() <= lines.size()) lines = bySentence;
    }
    for (const auto& [a, b] : lines) {
        TextLine line(t.begin() + long(a), t.begin() + long(b));
        TrimTrailingSpaces(line);
        out.push_back(line);
    }
}

Paragraph MakeParagraph(const TextLine& raw) {
    Paragraph p;
    bool pending = false;
    for (uint32_t c : raw) {
        if (c == kWordBreak) {
            pending = true;
            p.marked = true;
            continue;
        }
        p.text.push_back(c);
        p.mark.push_back(pending ? 1 : 0);
        pending = false;
        p.cjk = p.cjk || IsBreakAnywhereCodepoint(c);
    }
    return p;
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
            WrapParagraph(MakeParagraph(para), maxWidth, breakAnywhere, measure, lines);
            para.clear();
        } else {
            para.push_back(c);
        }
    }
    WrapParagraph(MakeParagraph(para), maxWidth, breakAnywhere, measure, lines);
    return lines;
}

}  // namespace eng
