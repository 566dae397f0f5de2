// token.cpp - logical lines, words, path parts and the diagnostic routine.
#include "token.h"

#include "runstate.h"

DiagState diag;

void fatal(int status, const std::string &text)
{
    std::fflush(stdout); // keeps the order of both streams when -w joins them
    if (diag.line == -1)
        std::fprintf(stderr, "%s: %s\n", PROGRAM_NAME, text.c_str());
    else
        std::fprintf(stderr, "%s: %s, line %d: %s\n", PROGRAM_NAME, diag.makefile.c_str(),
                     diag.line, text.c_str());
    if (status != 0)
        run_exit(status);
}

// A logical line longer than this is refused: a makefile such as /dev/zero never ends its line,
// and reading it whole would take memory without bound.
constexpr size_t LINE_LIMIT = size_t(16) << 20;

// Appends one physical line (its newline included, when there is one) to line.
// False when nothing at all could be read. The characters gather in a small block that is
// appended whole, so a character costs the stream read and one store, not a string append.
static bool read_physical(std::FILE *f, std::string &line)
{
    int c = getc_unlocked(f);
    if (c == EOF)
        return false;
    char block[4096];
    for (;;) { // c holds a character still to be kept
        size_t room = line.size() < LINE_LIMIT ? LINE_LIMIT - line.size() : 0;
        if (room == 0)
            fatal(1, "line longer than 16 MiB");
        size_t n = room < sizeof block ? room : sizeof block;
        size_t k = 0;
        bool ended = false;
        for (;;) {
            block[k++] = static_cast<char>(c);
            if (c == '\n')
                ended = true;
            else if ((c = getc_unlocked(f)) == EOF)
                ended = true;
            if (ended || k == n)
                break;
        }
        line.append(block, k);
        if (ended)
            return true;
    }
}

static void trim_end(std::string &line)
{
    size_t n = line.size();
    while (n > 0 && is_blank(line[n - 1]))
        --n;
    line.resize(n);
}

// A line ends in a continuation when its last character is a backslash that is not
// its first character and does not follow another backslash.
static bool continues(const std::string &line)
{
    size_t n = line.size();
    return n >= 2 && line[n - 1] == '\\' && line[n - 2] != '\\';
}

bool read_line(std::FILE *f, std::string &line)
{
    line.clear();
    ++diag.line;
    if (!read_physical(f, line))
        return false;
    check_interrupt();
    trim_end(line);
    while (continues(line)) {
        ++diag.line;
        line.pop_back(); // the next line takes the backslash's place
        read_physical(f, line);
        check_interrupt();
        trim_end(line);
    }
    return true;
}

size_t skip_quoted(std::string_view text, size_t pos)
{
    if (pos >= text.size())
        return text.size();
    char q = text[pos];
    if (q != '"' && q != '\'')
        return pos + 1;
    ++pos;
    while (pos < text.size() && text[pos] != q) {
        if (text[pos] == '\\' && pos + 1 < text.size() && text[pos + 1] == q)
            pos += 2;
        else
            ++pos;
    }
    return pos;
}

bool next_word(WordScan &scan, Word &word)
{
    std::string_view t = scan.text;
    size_t p = scan.pos;
    while (p < t.size() && is_blank(t[p]))
        ++p;
    if (p >= t.size()) {
        scan.pos = t.size();
        return false;
    }
    size_t start = p;
    while (p < t.size() && !is_blank(t[p])) {
        if (t[p] == '"' || t[p] == '\'') {
            p = skip_quoted(t, p);
            if (p < t.size())
                ++p; // past the closing quote
        } else {
            ++p;
        }
    }
    word.text = t.substr(start, p - start);
    word.start = start;
    word.end = p;
    word.separator = p < t.size() ? t[p] : 0;
    scan.pos = p < t.size() ? p + 1 : p;
    return true;
}

std::vector<std::string> split_words(std::string_view text)
{
    std::vector<std::string> words;
    WordScan scan{text};
    Word w;
    while (next_word(scan, w))
        words.emplace_back(w.text);
    return words;
}

std::string split_path(std::string_view path, std::string *dir, bool *has_dir)
{
    size_t p = path.find_last_of(":/\\");
    if (p == std::string_view::npos) {
        if (dir)
            dir->clear();
        if (has_dir)
            *has_dir = false;
        return std::string(path);
    }
    if (dir)
        dir->assign(path.substr(0, p));
    if (has_dir)
        *has_dir = true;
    return std::string(path.substr(p + 1));
}
