// Writing out a scenario file's tables: the header's column names, the rows, and the
// lines between `each` and `end` once per row.
#include "app/headless/scenario_script.h"

#include <algorithm>
#include <cctype>

namespace headless {

namespace {

// The words of a line, or none when it cannot be split (an unterminated quote): such a
// line is no keyword of a table and fails when it runs, as any other line would.
std::vector<std::string> words_of(const std::string& line) {
    try {
        return split_words(line);
    } catch (const scenario_error&) {
        return {};
    }
}

bool is_keyword(const std::vector<std::string>& words, const char* keyword) {
    return !words.empty() && !is_quoted(words[0]) && words[0] == keyword;
}

bool is_name(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

struct table {
    int line = 0;
    std::vector<std::string> columns;
    struct row {
        int line;
        std::vector<std::string> values;
    };
    std::vector<row> rows;
    bool runs_alone = false;  // `each run`
    std::vector<std::pair<int, std::string>> body;
};

// `{NAME}` becomes the row's value of column NAME; braces around anything but a name stay.
std::string fill(const table& t, const table::row& r, int at, const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('{', i);
        if (open == std::string::npos) break;
        const std::size_t close = text.find('}', open + 1);
        if (close == std::string::npos) break;
        const std::string name = text.substr(open + 1, close - open - 1);
        out.append(text, i, open - i);
        if (!is_name(name)) {
            out.append(text, open, close - open + 1);
        } else {
            auto col = std::find(t.columns.begin(), t.columns.end(), name);
            if (col == t.columns.end())
                throw script_error(at, "no column '" + name + "' in the table of line " + std::to_string(t.line));
            out += r.values[static_cast<std::size_t>(col - t.columns.begin())];
        }
        i = close + 1;
    }
    out.append(text, i, std::string::npos);
    return out;
}

// Reads the table whose header is lines[at]; returns the index of the line after `end`.
std::size_t read_table(const std::vector<std::string>& lines, std::size_t at, table& t) {
    t.line = static_cast<int>(at) + 1;
    const auto header = words_of(lines[at]);
    for (std::size_t k = 1; k < header.size(); ++k) {
        const std::string& name = header[k];
        if (is_quoted(name) || !is_name(name))
            throw script_error(t.line, "a column name is letters, digits and '_': '" + unquote(name) + "'");
        if (std::find(t.columns.begin(), t.columns.end(), name) != t.columns.end())
            throw script_error(t.line, "column '" + name + "' named twice");
        t.columns.push_back(name);
    }
    if (t.columns.empty()) throw script_error(t.line, "usage: table NAME...");

    std::size_t i = at + 1;
    for (; i < lines.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const auto words = words_of(lines[i]);
        if (words.empty()) continue;
        if (is_keyword(words, "row")) {
            table::row r{n, {}};
            for (std::size_t k = 1; k < words.size(); ++k) {
                std::string v = unquote(words[k]);
                // Put in unquoted, a '#' would end the line there without a word.
                if (v.find_first_of("\"\\{}#") != std::string::npos)
                    throw script_error(n, "a table value holds no quote, backslash, brace or '#': '" + v + "'");
                r.values.push_back(std::move(v));
            }
            if (r.values.size() != t.columns.size())
                throw script_error(n, "the row has " + std::to_string(r.values.size()) + " values for " +
                                          std::to_string(t.columns.size()) + " columns");
            t.rows.push_back(std::move(r));
            continue;
        }
        if (is_keyword(words, "each")) {
            if (words.size() != 2 || (words[1] != "row" && words[1] != "run"))
                throw script_error(n, "usage: each row | each run");
            if (t.rows.empty()) throw script_error(n, "the table has no row");
            t.runs_alone = words[1] == "run";
            break;
        }
        throw script_error(n, "a table holds `row` lines up to `each row` or `each run`");
    }
    if (i == lines.size()) throw script_error(t.line, "the table has no `each row` or `each run`");

    for (++i; i < lines.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const auto words = words_of(lines[i]);
        if (is_keyword(words, "end") && words.size() == 1) return i + 1;
        if (is_keyword(words, "table")) throw script_error(n, "a table inside a table");
        t.body.emplace_back(n, lines[i]);
    }
    throw script_error(t.line, "the table has no `end`");
}

}  // namespace

std::vector<script_line> read_script(std::istream& in) {
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(std::move(l));
    return read_script(lines);
}

std::vector<script_line> read_script(const std::vector<std::string>& lines) {
    std::vector<script_line> out;
    std::size_t i = 0;
    while (i < lines.size()) {
        if (!is_keyword(words_of(lines[i]), "table")) {
            out.push_back({static_cast<int>(i) + 1, 0, lines[i], false});
            ++i;
            continue;
        }
        table t;
        i = read_table(lines, i, t);
        if (out.size() > max_written_lines || t.rows.size() * (t.body.size() + 1) > max_written_lines - out.size())
            throw script_error(t.line,
                               "the table writes out more than " + std::to_string(max_written_lines) + " lines");
        for (const auto& r : t.rows) {
            if (t.runs_alone) out.push_back({r.line, r.line, {}, true});
            for (const auto& [n, text] : t.body) out.push_back({n, r.line, fill(t, r, n, text), false});
        }
        // The lines after the table do not see the last row's run either.
        if (t.runs_alone) out.push_back({t.line, 0, {}, true});
    }
    return out;
}

}  // namespace headless
