#include "ui/BoxText.h"

#include <vector>

namespace tarnweld::ui {

namespace {

std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

std::size_t Indent(std::string_view line) {
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? line.size() : first;
}

// "  NAME     what it is" as "NAME\twhat it is".
std::string Item(std::string_view line) {
    line.remove_prefix(Indent(line));
    const std::size_t nameEnd = line.find("  ");
    if (nameEnd == std::string_view::npos) {
        return std::string(line);
    }
    std::string_view rest = line.substr(nameEnd);
    rest.remove_prefix(Indent(rest));
    return std::string(line.substr(0, nameEnd)) + '\t' + std::string(rest);
}

}  // namespace

std::string LaidOutForABox(std::string_view text) {
    std::string laidOut;
    std::size_t itemIndent = 0;  // of the list item being laid out, 0 outside a list
    bool paragraphStart = true;
    for (const std::string_view line : LinesOf(text)) {
        const std::size_t indent = Indent(line);
        if (indent == line.size()) {
            laidOut += "\n\n";
            paragraphStart = true;
            itemIndent = 0;
            continue;
        }
        // A line of a paragraph goes on from the line before unless that one ended a sentence,
        // a synopsis or a heading; an item's indented lines always go on from it.
        const bool continues = itemIndent > 0 ? indent > itemIndent
                                              : indent == 0 && !laidOut.empty() &&
                                                    std::string_view(".]:").find(laidOut.back()) ==
                                                        std::string_view::npos;
        if (paragraphStart) {
            paragraphStart = false;
        } else if (continues) {
            laidOut += ' ';
            laidOut += line.substr(indent);
            continue;
        } else {
            laidOut += '\n';
        }
        if (indent > 0) {
            itemIndent = indent;
            laidOut += Item(line);
        } else {
            itemIndent = 0;
            laidOut += line;
        }
    }
    while (laidOut.ends_with('\n')) {
        laidOut.pop_back();
    }
    return laidOut;
}

}  // namespace tarnweld::ui
