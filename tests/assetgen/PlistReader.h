/*
 * Turns an XML property list into a tree of PNode values through expat's callbacks. A stack tracks
 * the open values: a start tag attaches an empty node to its parent and pushes it, and the end tag
 * fills in its text and pops it. A key's text waits in lastKey until the value after it starts.
 */
#pragma once
// Reads XML property lists back into a tree, so the tests check what a
// loader would see rather than the text the writer produced.
#include <expat.h>

#include <string>
#include <vector>

namespace assetgen_test {

struct PNode {
    std::string type;  // dict, array, string, integer, real, true, false
    std::string text;
    std::vector<std::pair<std::string, PNode>> dict;
    std::vector<PNode> array;

    // Returns the first match, or nullptr if there is none. The pointer refers into this node, so
    // it is valid only while dict is unchanged.
    const PNode* Find(const std::string& key) const
    {
        for (const auto& e : dict)
            if (e.first == key)
                return &e.second;
        return nullptr;
    }
};

inline bool ParsePlist(const std::string& xml, PNode& root, std::string& error)
{
    struct State {
        // These pointers survive vector growth because children are added only to the top node,
        // whose earlier children are already popped.
        std::vector<PNode*> stack;
        std::string lastKey;
        std::string text;
        PNode top;
        bool haveRoot = false;
    } st;
    XML_Parser p = XML_ParserCreate("UTF-8");
    XML_SetUserData(p, &st);
    XML_SetElementHandler(
        p,
        [](void* ud, const XML_Char* name, const XML_Char**) {
            auto* s = static_cast<State*>(ud);
            const std::string n = name;
            // Drops the whitespace between tags, which would otherwise end up in front of the next
            // value.
            s->text.clear();
            if (n == "plist")
                return;
            if (n == "key") {
                return;
            }
            PNode node;
            node.type = n;
            PNode* placed;
            if (s->stack.empty()) {
                s->top = node;
                s->haveRoot = true;
                placed = &s->top;
            } else if (s->stack.back()->type == "dict") {
                s->stack.back()->dict.emplace_back(s->lastKey, node);
                placed = &s->stack.back()->dict.back().second;
            } else {
                s->stack.back()->array.push_back(node);
                placed = &s->stack.back()->array.back();
            }
            s->stack.push_back(placed);  // popped at its end tag
        },
        [](void* ud, const XML_Char* name) {
            auto* s = static_cast<State*>(ud);
            const std::string n = name;
            if (n == "plist")
                return;
            if (n == "key") {
                s->lastKey = s->text;
                return;
            }
            // Containers have only layout whitespace around their children, so their text stays
            // empty.
            if (n != "dict" && n != "array")
                s->stack.back()->text = s->text;
            s->stack.pop_back();
        });
    XML_SetCharacterDataHandler(p, [](void* ud, const XML_Char* t, int len) {
        // Expat may deliver one text in several pieces, hence append.
        static_cast<State*>(ud)->text.append(t, static_cast<size_t>(len));
    });
    // The final 1 marks this as the last chunk, so an unclosed element is an error.
    const bool ok = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    if (!ok)
        error = XML_ErrorString(XML_GetErrorCode(p));
    XML_ParserFree(p);
    if (ok && !st.haveRoot)
        error = "no root value";
    // Also runs on failure, leaving a partial tree in root; callers must check the result.
    root = st.top;
    return ok && st.haveRoot;
}

}  // namespace assetgen_test
