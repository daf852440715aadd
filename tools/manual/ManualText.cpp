/*
 * Reads Markdown and gathers the text it prints, passage by passage with line numbers, along with
 * faults where a mark may be read otherwise than it was written. ReadManualText sorts the lines
 * into blocks: paragraph lines collect until something ends the paragraph, while headings and
 * table cells are passages of their own. Each of these goes through a new InlineReader, which
 * takes the marks away and adds to the same fault list. Code lines skip that reader and are kept
 * as written. A fault never stops the reading, so one pass reports on the whole text.
 */
#include "ManualText.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The characters a backslash can escape in Markdown. QChar::isPunct() would not do here, as
// Unicode counts "$", "+", "`" and "|" as symbols, not punctuation.
bool isAsciiPunctuation(QChar c)
{
    return c.unicode() < 128 && c.isPrint() && !c.isLetterOrNumber() && !c.isSpace();
}

// `at` must be an index inside s, so the result is at least 1. The count runs to the end of s, not
// to the end of the range being read.
int runLength(const QString& s, int at)
{
    int end = at;
    while (end < s.size() && s[end] == s[at]) ++end;
    return end - at;
}

// Reads the text of one passage, which begins at line `firstLine`: the marks taken away, the
// escaped characters and code spans kept as written.
class InlineReader {
public:
    // Keeps a reference to s, so the string must outlive the reader.
    InlineReader(const QString& s, int firstLine, QList<ManualTextFault>* faults)
        : s_(s), firstLine_(firstLine), faults_(faults)
    {
    }

    QString read() { return readRange(0, int(s_.size())); }

private:
    int lineAt(int at) const { return firstLine_ + int(QStringView(s_).left(at).count(QLatin1Char('\n'))); }

    // The first fault of a passage: the marks after it are read wrongly because of it.
    void fault(int at, const QString& message)
    {
        if (!faulted_) faults_->append({lineAt(at), message});
        faulted_ = true;
    }

    // The index of the "]" that closes the "[" at `open`, or -1.
    int closingBracket(int open, int end) const
    {
        // The "[" at `open` itself raises the depth to 1, so in "[a [b] c]" the inner "]" only
        // brings it back from 2 to 1 and the last one is returned. Escaped brackets are jumped
        // over and do not count.
        int depth = 0;
        for (int i = open; i < end; ++i) {
            if (s_[i] == QLatin1Char('\\')) {
                ++i;
                continue;
            }
            if (s_[i] == QLatin1Char('[')) ++depth;
            if (s_[i] == QLatin1Char(']') && --depth == 0) return i;
        }
        return -1;
    }

    // Reads s_[from, end) and calls itself for the text of links and pictures. The indexes stay
    // those of the whole passage, so line numbers hold at any depth. Bold and italic belong to one
    // call: a mark opened inside a link's text has to close there.
    QString readRange(int from, int end)
    {
        // "\G" ties the match to the offset given. Without it a plain "&" would be reported
        // because of an entity further along, as in "A & B &lt;".
        static const QRegularExpression entity(QStringLiteral("\\G&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);"));
        QString out;
        bool bold = false;
        bool italic = false;
        int opened = 0;
        int i = from;
        while (i < end) {
            const QChar c = s_[i];
            if (c == QLatin1Char('\\')) {
                if (i + 1 < end && s_[i + 1] == QLatin1Char('\n')) {
                    fault(i, QStringLiteral("a backslash at the end of a line breaks the line there; "
                                            "write \\\\ for a backslash"));
                    // Only the backslash is dropped; the line break is copied on the next turn.
                    ++i;
                } else if (i + 1 < end && isAsciiPunctuation(s_[i + 1])) {
                    // The escaped character is copied without being looked at, so "\*" can never
                    // open or close a mark.
                    out += s_[i + 1];
                    i += 2;
                } else {
                    out += c;
                    ++i;
                }
            } else if (c == QLatin1Char('`')) {
                const int n = runLength(s_, i);
                // Only a run of the same length closes the span, and other runs are skipped whole.
                // In "``a`b``" the single backquote at index 3 is passed over, the pair at 5
                // closes, and the code is "a`b".
                int close = i + n;
                while (close < end && !(s_[close] == QLatin1Char('`') && runLength(s_, close) == n))
                    close += s_[close] == QLatin1Char('`') ? runLength(s_, close) : 1;
                if (close >= end) {
                    fault(i, QStringLiteral("a backquote that opens no code span: write \\` for a backquote"));
                    out += s_.mid(i, n);
                    i += n;
                    continue;
                }
                QString code = s_.mid(i + n, close - i - n);
                code.replace(QLatin1Char('\n'), QLatin1Char(' '));
                // One space goes from each side, so that code can begin or end with a backquote:
                // "`` `x` ``" prints "`x`". A span of spaces alone keeps them.
                if (code.size() >= 2 && code.startsWith(QLatin1Char(' ')) && code.endsWith(QLatin1Char(' ')) &&
                    !code.trimmed().isEmpty())
                    code = code.mid(1, code.size() - 2);
                out += code;
                i = close + n;
            } else if (c == QLatin1Char('*')) {
                // "**" opens and closes bold, "*" italics, each next to the words it marks; a
                // star anywhere else would be read as a mark all the same, or not, by rules
                // too fine to write by.
                const int n = runLength(s_, i);
                // The edges of the range count as spaces, so a mark can open at the very start of
                // a link's text.
                const bool wordBefore = i > from && !s_[i - 1].isSpace();
                const bool wordAfter = i + n < end && !s_[i + n].isSpace();
                bool& open = n == 1 ? italic : bold;
                if (n > 2) {
                    fault(i, QStringLiteral("\"%1\" is neither bold nor italic text: write \\* for a star printed as "
                                            "written")
                                 .arg(s_.mid(i, n)));
                    out += s_.mid(i, n);
                } else if (!open) {
                    // Italics begin a word only: "1002*" or a "*" between quotes is a star.
                    const bool startsWord = n == 2 ? wordAfter
                                                   : (!wordBefore || s_[i - 1] == QLatin1Char('(')) && wordAfter &&
                                                         s_[i + 1].isLetterOrNumber();
                    if (!startsWord) {
                        fault(i, QStringLiteral("\"%1\" opens no %2 text: write \\* for a star printed as written")
                                     .arg(s_.mid(i, n), n == 1 ? QStringLiteral("italic") : QStringLiteral("bold")));
                        out += s_.mid(i, n);
                    } else {
                        open = true;
                        opened = i;
                    }
                } else {
                    const bool endsWord = wordBefore && (n == 2 || i + 1 >= end || !s_[i + 1].isLetterOrNumber());
                    if (!endsWord) {
                        fault(i, QStringLiteral("\"%1\" closes no %2 text: write \\* for a star printed as written")
                                     .arg(s_.mid(i, n), n == 1 ? QStringLiteral("italic") : QStringLiteral("bold")));
                        out += s_.mid(i, n);
                    }
                    open = false;
                }
                i += n;
            } else if ((c == QLatin1Char('[') || (c == QLatin1Char('!') && i + 1 < end && s_[i + 1] == QLatin1Char('[')))) {
                // A picture prints its caption, a link its text.
                const int open = c == QLatin1Char('[') ? i : i + 1;
                const int close = closingBracket(open, end);
                const int target = close < 0 ? -1 : int(s_.indexOf(QLatin1Char(')'), close));
                // The "(" must follow the "]" directly and the target must end inside the range.
                // Otherwise just this one character is printed and the rest is read as ordinary
                // text.
                if (close >= 0 && close + 1 < end && s_[close + 1] == QLatin1Char('(') && target >= 0 && target < end) {
                    out += readRange(open + 1, close);
                    i = target + 1;
                } else {
                    out += c;
                    ++i;
                }
            } else if (c == QLatin1Char('_') &&
                       !(i > from && s_[i - 1].isLetterOrNumber() && i + 1 < end && s_[i + 1].isLetterOrNumber())) {
                // Inside a word ("TESSIVAR_HOME") an underscore is one; at a word's edge it may
                // be read as the start or end of italics.
                fault(i, QStringLiteral("a \"_\" at the edge of a word may be read as italics: write \\_"));
                out += c;
                ++i;
            } else if (c == QLatin1Char('&') && entity.match(s_, i).hasMatch()) {
                fault(i, QStringLiteral("\"%1\" is read as an HTML entity: write the character itself")
                             .arg(entity.match(s_, i).captured(0)));
                // Only the "&" is taken here; the rest follows as ordinary characters, so the
                // entity is printed as written.
                out += c;
                ++i;
            } else {
                out += c;
                ++i;
            }
        }
        if (bold || italic)
            fault(opened, QStringLiteral("a \"%1\" that is never closed: write \\* for a star printed as written")
                              .arg(bold ? QStringLiteral("**") : QStringLiteral("*")));
        return out;
    }

    const QString& s_;
    const int firstLine_;
    QList<ManualTextFault>* faults_;
    // Shared by the nested calls of readRange, so a passage gives one inline fault at most.
    bool faulted_ = false;
};

// A table row's cells, split at the bars that are not written "\|".
QStringList tableCells(QString row)
{
    // The outer bars go first, or "| a | b |" would give an empty cell at each end. A final "\|"
    // is text and stays.
    row = row.trimmed();
    if (row.startsWith(QLatin1Char('|'))) row.remove(0, 1);
    if (row.endsWith(QLatin1Char('|')) && !row.endsWith(QLatin1String("\\|"))) row.chop(1);
    QStringList cells;
    QString cell;
    for (int i = 0; i < row.size(); ++i) {
        if (row[i] == QLatin1Char('\\') && i + 1 < row.size() && row[i + 1] == QLatin1Char('|')) {
            // The table takes the escape away before the cell is read, in code spans too.
            cell += QLatin1Char('|');
            ++i;
        } else if (row[i] == QLatin1Char('|')) {
            cells << cell;
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    // The last cell has no bar after it to end it, so it is added here; an empty row gives one
    // empty cell.
    cells << cell;
    return cells;
}

int indentOf(const QString& line)
{
    int n = 0;
    while (n < line.size() && line[n] == QLatin1Char(' ')) ++n;
    return n;
}

} // namespace

ManualText ReadManualText(const QString& markdown)
{
    static const QRegularExpression heading(QStringLiteral("^ {0,3}(#{1,6})(?: +(.*?))?\\s*$"));
    static const QRegularExpression listItem(QStringLiteral("^( *)([-*+]|[0-9]{1,9}[.)])( +)(.*)$"));
    // Three or more of the same character, with spaces allowed between them: "---" and "* * *"
    // match, "--" does not.
    static const QRegularExpression rule(QStringLiteral("^ {0,3}([-=*_])(?: *\\1){2,} *$"));
    static const QRegularExpression tableDivider(QStringLiteral("^[\\s|:-]+$"));

    ManualText text;
    const QStringList lines = markdown.split(QLatin1Char('\n'));

    QString paragraph;
    int paragraphLine = 0;
    // Faults are recorded even when nothing is left to print; only the blank passage is dropped.
    auto passage = [&](int line, const QString& markdownText) {
        const QString printed = InlineReader(markdownText, line, &text.faults).read();
        if (!printed.trimmed().isEmpty()) text.passages.append({line, printed});
    };
    // Must run before another kind of block adds its passage, or the passages would leave the
    // order of the text.
    auto flush = [&] {
        if (!paragraph.isEmpty()) passage(paragraphLine, paragraph);
        paragraph.clear();
    };

    bool inFence = false;
    // True at the start, so that an indented first line can be code.
    bool afterBlank = true;
    int listContent = -1;  // the column where the open list item's text begins, or -1
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const int number = n + 1;
        if (line.contains(QLatin1Char('\t')))
            text.faults.append({number, QStringLiteral("a tab: Markdown takes it for a column of indentation")});
        if (inFence) {
            if (line.trimmed().startsWith(QLatin1String("```")))
                inFence = false;
            else if (!line.trimmed().isEmpty())
                text.passages.append({number, line});
            continue;
        }
        if (line.trimmed().isEmpty()) {
            flush();
            afterBlank = true;
            continue;
        }
        const int indent = indentOf(line);
        // After a blank line, text that stands left of the item's text ends the list. Without the
        // blank line it still continues the item.
        if (afterBlank && listContent >= 0 && indent < listContent && !listItem.match(line).hasMatch())
            listContent = -1;
        const bool wasAfterBlank = afterBlank;
        afterBlank = false;

        if (line.trimmed().startsWith(QLatin1String("```"))) {
            flush();
            inFence = true;
            continue;
        }
        // Code stands four columns in from the surrounding text: column 4 outside a list, column 7
        // under "1. x", whose text begins at 3. With a paragraph open, the indented line continues
        // it instead.
        if (paragraph.isEmpty() && wasAfterBlank && indent >= std::max(listContent, 0) + 4) {
            // Indented code: printed as written.
            text.passages.append({number, line.trimmed()});
            continue;
        }
        // Tested before list items, since "- - -" fits both patterns.
        if (rule.match(line).hasMatch()) {
            text.faults.append({number, QStringLiteral("a line of \"%1\" is read as a rule or as the underline of a "
                                                       "heading: write it with a backslash before it")
                                            .arg(line.trimmed())});
            flush();
            continue;
        }
        if (const auto m = heading.match(line); m.hasMatch()) {
            flush();
            passage(number, m.captured(2));
            continue;
        }
        if (line.trimmed().startsWith(QLatin1Char('|'))) {
            flush();
            if (tableDivider.match(line).hasMatch()) continue;
            // Each cell is a passage of its own, so marks cannot reach across a bar.
            for (const QString& cell : tableCells(line)) passage(number, cell);
            continue;
        }
        if (const auto m = listItem.match(line); m.hasMatch()) {
            flush();
            const int spaces = int(m.captured(3).size());
            // "10. x" gives 0 + 3 + 1 = 4. With more than four spaces after the marker, the text
            // counts as beginning one column after it and the other spaces are indentation.
            listContent = int(m.captured(1).size() + m.captured(2).size()) + (spaces > 4 ? 1 : spaces);
            paragraph = m.captured(4);
            paragraphLine = number;
            continue;
        }
        if (paragraph.isEmpty()) {
            paragraph = line.trimmed();
            paragraphLine = number;
        } else {
            // Keeping the line break lets a mark span lines while lineAt still finds the right
            // one.
            paragraph += QLatin1Char('\n') + line.trimmed();
        }
    }
    // The last paragraph may have no blank line after it.
    flush();
    return text;
}
