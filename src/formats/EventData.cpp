#include "formats/EventData.h"

#include "platform/core/Text.h"

#include <algorithm>
#include <limits>

namespace {

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");
const QString kDirectoryMissing = QStringLiteral("DirectoryMissing");
const QString kStudentsMissing = QStringLiteral("StudentsMissing");
const QString kJudgedMissing = QStringLiteral("JudgedMissing");
const QString kResultsMissing = QStringLiteral("ResultsMissing");

// The taken-slot table holds this many slot positions per judge room.
constexpr int kSlotsPerRoom = 501;
// Lines per score set: twelve lines of four fields.
constexpr int kLinesPerScoreSet = 48;
// No list of the program has nearly this many columns, nor an event this many judge rooms; a
// larger count can only come from damage, and taking it would make the windows (or the next
// save) build lists and tables of that size.
constexpr int kMostColumns = 10000;
// A damaged line quoted in a message: its first characters are enough to find it.
constexpr qsizetype kQuotedLength = 40;
// The category table's check-box columns: active, and drop the highest and lowest judge.
constexpr int kActiveColumn = 3;
constexpr int kDropColumn = 5;

// Version gates of the older layouts.
constexpr FileVersion kCompanionDirectory{3, 3};
constexpr FileVersion kTags{3, 5};
constexpr FileVersion kResultOptions{4, 0};
constexpr FileVersion kTieBreakers{4, 2};
constexpr FileVersion kMailSettings{5, 1};
constexpr FileVersion kAutoSaveAndMarkers{6, 0};

bool hasLineEnd(const QString& s)
{
    for (const QChar c : s)
        if (c == u'\r' || c == u'\n')
            return true;
    return false;
}

// The file's line ends: CR, LF and CRLF each end a line, so a value must hold none. `with`
// takes the place of each (a CRLF pair counting as one).
QString replaceLineEnds(const QString& s, QChar with)
{
    const qsizetype n = s.size();
    const QChar* p = s.constData();
    QString out;
    out.reserve(n);
    for (qsizetype k = 0; k < n; ++k) {
        const QChar c = p[k];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && k + 1 < n && p[k + 1] == u'\n')
                ++k;
            out.append(with);
        } else {
            out.append(c);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Writing

// Writes the file's lines into one text. A first pass with a counting writer measures the text,
// so that the real pass fills a text of its final size: a text that grew as it was filled would
// be copied into ever larger blocks, which costs a full-size event more than all its lines.
class Writer {
public:
    enum class Mode { Count, Write };
    Writer(FileVersion version, Mode mode, qsizetype size = 0) : version_(version), mode_(mode)
    {
        if (mode_ == Mode::Write) out_.reserve(size);
    }

    void text(const QString& s)
    {
        if (hasLineEnd(s))
            line(replaceLineEnds(s, u' '));
        else
            line(s);
    }
    void number(qint64 n) { line(QString::number(n)); }
    void boolean(bool b) { line(b ? kTrue : kFalse); }
    void marker(const QString& m) { line(m); }

    // A text that may hold several lines: stored on one line with "~" for each line end.
    void multiLine(const QString& s) { line(hasLineEnd(s) ? replaceLineEnds(s, u'~') : s); }

    // The column count a list is written with: enough for its widest row and its headings,
    // and at least one when it has rows, since rows without columns cannot be read back.
    static int columnsOf(const DataList& list, bool withHeadings)
    {
        qsizetype c = std::max<qsizetype>(list.columns, 0);
        for (const DataRow& row : list.rows)
            c = std::max<qsizetype>(c, qsizetype(row.size()));
        if (withHeadings)
            c = std::max<qsizetype>(c, list.headings.size());
        if (!list.rows.empty())
            c = std::max<qsizetype>(c, 1);
        return int(c);
    }

    // The cells of a list, row by row, each optionally followed by its tag. In the category
    // table the check-box columns are stored by their state alone.
    void cells(const DataList& list, int columns, bool withTags, bool checkBoxColumns = false)
    {
        static const DataCell empty;
        for (const DataRow& row : list.rows) {
            for (int c = 0; c < columns; ++c) {
                const DataCell& cell = c < int(row.size()) ? row[size_t(c)] : empty;
                if (checkBoxColumns && (c == kActiveColumn || c == kDropColumn))
                    line(cell.checked ? QStringLiteral("true") : QStringLiteral("false"));
                else
                    text(cell.text);
                if (withTags)
                    text(cell.tag);
            }
        }
    }

    // Row count, column count and the cells.
    void list(const DataList& l, bool withTags)
    {
        const int columns = columnsOf(l, false);
        number(qint64(l.rows.size()));
        number(columns);
        cells(l, columns, withTags);
    }

    QByteArray bytes() const { return out_.toUtf8(); }
    // The length of the text written, or counted.
    qsizetype size() const { return mode_ == Mode::Count ? counted_ : out_.size(); }
    FileVersion version() const { return version_; }

private:
    void line(const QString& s)
    {
        if (mode_ == Mode::Count) {
            counted_ += s.size() + 1;
            return;
        }
        out_.append(s);
        out_.append(u'\n');
    }

    FileVersion version_;
    Mode mode_;
    qsizetype counted_ = 0;
    QString out_;
};

void writeSettings(Writer& w, const EventData& e, const QString& headerMark)
{
    w.text(QString::fromLatin1(kEventFileWarning));
    w.text(QStringLiteral("Instead, launch Tessivar first, then open this file from there."));
    w.text(QStringLiteral("You must now close this file without saving. DO NOT SAVE!"));
    // Readers take the header's last three lines as they come: the mark costs no older reader.
    w.text(headerMark);
    w.text(w.version().text() + QStringLiteral(" Version"));

    w.boolean(e.App.AutoSave.value_or(true));

    const auto& cf = e.CompanionFile;
    w.text(cf.ServeDir.value_or(QString()));
    const std::array<DirectorInputRow, 4> directorInput = cf.DirectorInput.value_or(std::array<DirectorInputRow, 4>{});
    for (const DirectorInputRow& row : directorInput) {
        w.text(row.label);
        w.boolean(row.required);
    }
    static const std::vector<StudentInputRow> noStudentInput;
    const std::vector<StudentInputRow>& studentInput = cf.StudentInput ? *cf.StudentInput : noStudentInput;
    w.number(qint64(studentInput.size()));
    for (const StudentInputRow& row : studentInput) {
        w.text(row.number);
        w.text(row.label);
        w.boolean(row.required);
    }
    w.boolean(cf.AllowEarly.value_or(false));
    w.boolean(cf.AllowLate.value_or(false));
    w.text(cf.EventCode.value_or(QString()));
    w.text(cf.EmailAddress.value_or(QString()));
    w.text(e.ChatsworthPort.CurrentPort.value_or(QStringLiteral("None")));

    const auto& s = e.Setup;
    const int scoreSets = std::max<int>(1, int(s.ScoreSets.size()));
    w.number(scoreSets);
    w.number(std::clamp(s.jc, 0, kMostColumns));
    w.number(std::clamp(s.page, 0, scoreSets - 1));
    w.number(s.Changed);
    w.number(s.AddCount);

    w.boolean(e.Results.RelationalSort.value_or(false));
    w.boolean(e.Judge.PrintEach.value_or(false));
    w.boolean(e.Students.MyTime.value_or(false));

    const auto& er = e.EmailResults;
    w.text(er.ReturnAddress.value_or(QString()));
    w.boolean(er.IncludeIDs.value_or(false));
    w.boolean(er.IncludeTimes.value_or(true));
    w.boolean(er.IncludeScores.value_or(true));
    w.boolean(er.IncludeChairs.value_or(true));
    w.multiLine(er.ResultsHeading.value_or(QString()));
    w.multiLine(er.RegHeading.value_or(QString()));

    const auto& sm = e.SendMailWindow;
    w.boolean(sm.authenticateBox.value_or(true));
    w.text(sm.serverFld.value_or(QString()));
    w.text(sm.usernameFld.value_or(QString()));
    w.text(sm.passwordFld.value_or(QString()));
}

void writeSetUp(Writer& w, const EventData& e)
{
    const auto& s = e.Setup;
    w.list(s.Groups, false);

    const int categoryColumns = Writer::columnsOf(s.Category, true);
    w.number(qint64(s.Category.rows.size()));
    w.number(categoryColumns);
    for (int c = 0; c < categoryColumns; ++c)
        w.text(c < s.Category.headings.size() ? s.Category.headings[c] : QString());
    w.cells(s.Category, categoryColumns, true, true);

    w.list(s.SingleCategory, false);
    w.list(s.MultipleCategory, false);
    w.list(s.Schedule, false);
    w.list(s.CategoryScoring, false);

    static const DataScoreSet emptySet{};
    const int scoreSets = std::max<int>(1, int(s.ScoreSets.size()));
    for (int k = 0; k < scoreSets; ++k) {
        const DataScoreSet& set = k < int(s.ScoreSets.size()) ? s.ScoreSets[size_t(k)] : emptySet;
        for (const DataScoreLine& line : set)
            for (const QString& field : line)
                w.text(field);
    }

    const std::array<DataCell, 4> ties = e.RankTieBreakers.rkTies.value_or(std::array<DataCell, 4>{});
    for (const DataCell& rule : ties) {
        w.text(rule.text);
        w.text(rule.tag);
    }
}

void writeLinkList(Writer& w, const std::optional<DataList>& list)
{
    if (!list || list->rows.empty()) {
        w.number(0);
        return;
    }
    const int columns = Writer::columnsOf(*list, false);
    w.number(qint64(list->rows.size()));
    w.number(columns);
    w.cells(*list, columns, true);
}

void writeSections(Writer& w, const EventData& e)
{
    const auto& directors = e.Director.DirectorList;
    if (directors.rows.empty()) {
        w.marker(kDirectoryMissing);
    } else {
        w.list(directors, false);
        w.text(e.Director.DirectorListWidths);
    }

    // The roster item carries the link lists and the flags with it, so an event whose every
    // record is linked and hidden still needs it written, as a roster of no rows.
    const auto& st = e.Students;
    const bool anyLinks = (e.Links.Primary && !e.Links.Primary->rows.empty()) ||
                          (e.Links.Secondary && !e.Links.Secondary->rows.empty());
    if (st.StudentList.rows.empty() && !anyLinks) {
        w.marker(kStudentsMissing);
    } else {
        w.list(st.StudentList, true);
        w.number(st.IDCount);
        w.text(st.StudentListWidths);
        writeLinkList(w, e.Links.Primary);
        writeLinkList(w, e.Links.Secondary);
        w.boolean(st.PrimariesShowing.value_or(true));
        w.boolean(st.SecondariesShowing.value_or(true));
        w.text(st.PrimariesCaption.value_or(QStringLiteral("Hide Primaries")));
        w.text(st.SecondariesCaption.value_or(QStringLiteral("Hide Secondaries")));
        const int rooms = std::clamp(e.Setup.jc, 0, kMostColumns) + 1;
        const QString taken = QStringLiteral("1"), free = QStringLiteral("0");
        for (int i = 0; i < rooms; ++i) {
            const std::vector<bool>* row = i < int(st.time.size()) ? &st.time[size_t(i)] : nullptr;
            for (int j = 0; j < kSlotsPerRoom; ++j)
                w.marker(row && j < int(row->size()) && (*row)[size_t(j)] ? taken : free);
        }
    }

    const auto& judged = e.Judged.JudgedList;
    if (judged.rows.empty()) {
        w.marker(kJudgedMissing);
    } else {
        const int columns = Writer::columnsOf(judged, false);
        w.number(qint64(judged.rows.size()));
        w.number(columns);
        w.marker(QString::fromLatin1(kBeginJudged));
        w.cells(judged, columns, true);
        w.marker(QString::fromLatin1(kEndJudged));
    }

    if (e.Results.rList.rows.empty())
        w.marker(kResultsMissing);
    else
        w.list(e.Results.rList, true);
}

// ---------------------------------------------------------------------------
// Reading

struct Damage {
    QString why;
    // The line from which the file no longer reads as an event file (0: the fault has no line,
    // as a file that ends early). A count changed by damage is read as it stands, and the lines
    // after it are then read as other values until one cannot be: far after the changed count.
    qsizetype line = 0;
    // The count on that line asks for more lines than the file holds: a file cut short says so
    // too.
    bool beyondTheEnd = false;
};

class Reader {
public:
    explicit Reader(QStringList lines) : lines_(std::move(lines)) {}

    bool atEnd() const { return pos_ >= lines_.size(); }
    qsizetype remaining() const { return lines_.size() - pos_; }
    qsizetype lineCount() const { return lines_.size(); }
    // The number (from 1) of the line read last.
    qsizetype lineNumber() const { return pos_; }

    void section(const char* name) { section_ = QString::fromLatin1(name); }
    const QString& sectionName() const { return section_; }

    const QString& next()
    {
        if (atEnd())
            throw Damage{QStringLiteral("the file ends inside %1").arg(section_)};
        return lines_[pos_++];
    }

    // Whether a line after the one read last is one of the texts (letter case ignored).
    bool restHolds(const QStringList& texts) const
    {
        for (qsizetype i = pos_; i < lines_.size(); ++i)
            for (const QString& t : texts)
                if (CiEquals(lines_[i], t))
                    return true;
        return false;
    }

    // A line whose presence need() has already made sure of.
    const QString& take() { return lines_[pos_++]; }

    // `what`, read on line `line` (the last line read when 0), asks for `lines` more lines.
    void need(qint64 lines, const char* what, qsizetype line = 0)
    {
        if (lines > remaining())
            throw Damage{QStringLiteral("%1 on line %2 asks for more lines than the file holds")
                             .arg(label(what))
                             .arg(line ? line : pos_),
                         line ? line : pos_, true};
    }

    // "the row count of the category table"
    QString label(const char* what) const
    {
        return QStringLiteral("the %1 of %2").arg(QString::fromLatin1(what), section_);
    }

    std::optional<bool> boolean()
    {
        const QString& s = next();
        if (CiEquals(s, kTrue))
            return true;
        if (CiEquals(s, kFalse))
            return false;
        return std::nullopt;
    }

    int number() { return IntVal(next()); }

    // A count: decimal digits only.
    int count(const char* what) { return countFrom(next(), what); }

    int countFrom(const QString& s, const char* what)
    {
        bool digits = !s.isEmpty();
        for (QChar c : s)
            digits = digits && c >= u'0' && c <= u'9';
        if (!digits)
            throw Damage{QStringLiteral("%1 on line %2 (\"%3\") is not a count")
                             .arg(label(what))
                             .arg(pos_)
                             .arg(ShownText(s, kQuotedLength)),
                         pos_};
        bool ok = false;
        const int n = s.toInt(&ok);
        if (!ok)
            need(std::numeric_limits<qint64>::max(), what);
        return n;
    }

    int columnCount(int rows)
    {
        const int c = count("column count");
        if (c > kMostColumns)
            throw Damage{QStringLiteral("%1 on line %2 (%3) is far more than any list holds")
                             .arg(label("column count"))
                             .arg(pos_)
                             .arg(c),
                         pos_};
        if (rows > 0 && c == 0)
            throw Damage{QStringLiteral("%1 has rows but no columns (line %2)").arg(section_).arg(pos_), pos_};
        return c;
    }

    // The column count and the cells of a list whose row count has been read.
    DataList listBody(int rows, bool withTags, bool withHeadings = false, bool checkBoxColumns = false)
    {
        const qsizetype rowsLine = pos_;
        DataList list;
        list.columns = columnCount(rows);
        const int columns = list.columns;
        const qint64 lines = (withHeadings ? columns : 0) + qint64(rows) * columns * (withTags ? 2 : 1);
        need(lines, "row count", rowsLine);
        if (withHeadings) {
            list.headings.reserve(columns);
            for (int c = 0; c < columns; ++c)
                list.headings.append(take());
        }
        list.rows.resize(size_t(rows));
        for (DataRow& row : list.rows) {
            row.resize(size_t(columns));
            for (int c = 0; c < columns; ++c) {
                DataCell& cell = row[size_t(c)];
                const QString& value = take();
                if (withTags)
                    cell.tag = take();
                if (checkBoxColumns && (c == kActiveColumn || c == kDropColumn) &&
                    (CiEquals(value, QStringLiteral("true")) || CiEquals(value, QStringLiteral("false"))))
                    cell.checked = CiEquals(value, QStringLiteral("true"));
                else
                    cell.text = value;
            }
        }
        return list;
    }

    DataList list(bool withTags) { return listBody(count("row count"), withTags); }

    // A section's first line: its missing-section marker, or its row count.
    std::optional<int> rowsOrMarker(const QString& marker)
    {
        const QString& s = next();
        if (CiEquals(s, marker))
            return std::nullopt;
        return countFrom(s, "row count");
    }

private:
    QStringList lines_;
    qsizetype pos_ = 0;
    QString section_;
};

// Counts read among the settings that sections further on depend on, with their lines.
struct LaterCounts {
    int scoreSets = 1;
    qsizetype scoreSetsLine = 0;
    qsizetype roomsLine = 0;
};

LaterCounts readSettings(Reader& in, EventRead& r)
{
    LaterCounts later;
    EventData& e = r.event;
    const FileVersion v = r.version;

    in.section("the settings");
    if (v >= kAutoSaveAndMarkers)
        e.App.AutoSave = in.boolean();
    if (r.versioned) {
        auto& cf = e.CompanionFile;
        if (v >= kCompanionDirectory)
            cf.ServeDir = in.next();
        std::array<DirectorInputRow, 4> directorInput;
        for (DirectorInputRow& row : directorInput) {
            row.label = in.next();
            row.required = in.boolean().value_or(false);
        }
        cf.DirectorInput = directorInput;
        in.section("the companion student fields");
        const int fields = in.count("count");
        in.need(qint64(fields) * 3, "count");
        std::vector<StudentInputRow> studentInput(static_cast<size_t>(fields));
        for (StudentInputRow& row : studentInput) {
            row.number = in.take();
            row.label = in.take();
            const QString& required = in.take();
            row.required = CiEquals(required, kTrue);
        }
        cf.StudentInput = std::move(studentInput);
        in.section("the settings");
        cf.AllowEarly = in.boolean();
        cf.AllowLate = in.boolean();
        cf.EventCode = in.next();
        if (v > FileVersion{4, 0})
            cf.EmailAddress = in.next();
        e.ChatsworthPort.CurrentPort = in.next();
    }

    auto& s = e.Setup;
    in.section("the score sets");
    later.scoreSets = in.count("count");
    later.scoreSetsLine = in.lineNumber();
    if (later.scoreSets < 1)
        throw Damage{QStringLiteral("the score-set count on line %1 is below 1").arg(in.lineNumber()), in.lineNumber()};
    in.section("the judge rooms");
    s.jc = in.count("count");
    later.roomsLine = in.lineNumber();
    if (s.jc > kMostColumns)
        throw Damage{QStringLiteral("the judge-room count on line %1 (%2) is far more than any event holds")
                         .arg(in.lineNumber())
                         .arg(s.jc),
                     in.lineNumber()};
    in.section("the settings");
    s.page = in.number();
    s.Changed = in.number();
    s.AddCount = in.number();

    if (v >= kResultOptions) {
        e.Results.RelationalSort = in.boolean();
        e.Judge.PrintEach = in.boolean();
    }
    if (v >= kMailSettings) {
        e.Students.MyTime = in.boolean();
        auto& er = e.EmailResults;
        er.ReturnAddress = in.next();
        er.IncludeIDs = in.boolean();
        er.IncludeTimes = in.boolean();
        er.IncludeScores = in.boolean();
        er.IncludeChairs = in.boolean();
        er.ResultsHeading = QString(in.next()).replace(u'~', u'\n');
        er.RegHeading = QString(in.next()).replace(u'~', u'\n');
        auto& sm = e.SendMailWindow;
        sm.authenticateBox = in.boolean();
        sm.serverFld = in.next();
        sm.usernameFld = in.next();
        sm.passwordFld = in.next();
    }
    return later;
}

void readSetUp(Reader& in, EventRead& r, const LaterCounts& later)
{
    auto& s = r.event.Setup;
    const bool tags = r.version >= kTags;

    in.section("the groups");
    s.Groups = in.list(false);
    in.section("the category table");
    s.Category = in.listBody(in.count("row count"), tags, true, true);
    in.section("the single-category rooms");
    s.SingleCategory = in.list(false);
    in.section("the multiple-category rooms");
    s.MultipleCategory = in.list(false);
    in.section("the schedule");
    s.Schedule = in.list(false);
    for (DataRow& row : s.Schedule.rows)
        if (!row.empty())
            row[0].text = ckCategory(row[0].text, s.Category);
    in.section("the category scoring");
    s.CategoryScoring = in.list(false);

    in.section("the score sets");
    in.need(qint64(later.scoreSets) * kLinesPerScoreSet, "count", later.scoreSetsLine);
    s.ScoreSets.resize(size_t(later.scoreSets));
    for (DataScoreSet& set : s.ScoreSets)
        for (DataScoreLine& line : set)
            for (QString& field : line)
                field = in.take();
    s.page = std::clamp(s.page, 0, int(s.ScoreSets.size()) - 1);
}

void readTieBreakers(Reader& in, EventRead& r)
{
    in.section("the tie-break order");
    std::array<DataCell, 4> ties;
    for (DataCell& rule : ties) {
        rule.text = in.next();
        rule.tag = in.next();
    }
    r.event.RankTieBreakers.rkTies = ties;
}

void readDirectors(Reader& in, EventRead& r)
{
    in.section("the director list");
    const std::optional<int> rows = in.rowsOrMarker(kDirectoryMissing);
    if (!rows)
        return;
    r.event.Director.DirectorList = in.listBody(*rows, false);
    r.event.Director.DirectorListWidths = in.next();
}

std::optional<DataList> readLinkList(Reader& in)
{
    const int rows = in.count("row count");
    if (rows == 0)
        return DataList{};
    return in.listBody(rows, true);
}

void readRoster(Reader& in, EventRead& r, const LaterCounts& later)
{
    EventData& e = r.event;
    auto& st = e.Students;
    const bool tags = r.version >= kTags;

    in.section("the roster");
    const std::optional<int> rows = in.rowsOrMarker(kStudentsMissing);
    if (!rows)
        return;
    st.StudentList = in.listBody(*rows, tags);
    st.IDCount = in.number();
    st.StudentListWidths = in.next();
    if (tags) {
        in.section("the primary records");
        e.Links.Primary = readLinkList(in);
        in.section("the secondary records");
        e.Links.Secondary = readLinkList(in);
        in.section("the roster");
        st.PrimariesShowing = in.boolean();
        st.SecondariesShowing = in.boolean();
        st.PrimariesCaption = in.next();
        st.SecondariesCaption = in.next();
    }
    // The taken times: a fixed table per judge room, sized by the room count read long before.
    // A file too short for the table whose later sections still follow has a wrong count, named
    // on its line; without them the file has ended early (a copy cut off).
    const int rooms = e.Setup.jc + 1;
    if (qint64(rooms) * kSlotsPerRoom > in.remaining()) {
        in.section("the judge rooms");
        if (in.restHolds({QString::fromLatin1(kBeginJudged), kJudgedMissing, kResultsMissing}))
            in.need(qint64(rooms) * kSlotsPerRoom, "count", later.roomsLine);
        throw Damage{QStringLiteral("the file ends early, inside the judge rooms' taken times (after line %1)")
                         .arg(in.lineNumber())};
    }
    st.time.assign(size_t(rooms), std::vector<bool>(kSlotsPerRoom, false));
    for (std::vector<bool>& room : st.time)
        for (int j = 0; j < kSlotsPerRoom; ++j)
            room[size_t(j)] = in.take() == u'1';
}

void expectMarker(Reader& in, const char* marker)
{
    const QString& s = in.next();
    if (!CiEquals(s, QString::fromLatin1(marker)))
        throw Damage{QStringLiteral("line %1 should be the marker \"%2\"").arg(in.lineNumber()).arg(QString::fromLatin1(marker)),
                     in.lineNumber()};
}

// The cards after the begin marker, each cell with its tag, and the end marker after them.
// rowsLine: the line that holds their row count, named when the file is too short for it.
std::vector<DataRow> judgedCards(Reader& in, int rows, int columns, qsizetype rowsLine)
{
    in.need(qint64(rows) * columns * 2 + 1, "row count", rowsLine);
    std::vector<DataRow> cards(static_cast<size_t>(rows));
    for (DataRow& row : cards) {
        row.resize(size_t(columns));
        for (DataCell& cell : row) {
            cell.text = in.take();
            cell.tag = in.take();
        }
    }
    expectMarker(in, kEndJudged);
    return cards;
}

void readJudged(Reader& in, EventRead& r)
{
    in.section("the judged cards");
    const std::optional<int> rows = in.rowsOrMarker(kJudgedMissing);
    if (!rows)
        return;
    const qsizetype rowsLine = in.lineNumber();
    const bool markers = r.version >= kAutoSaveAndMarkers;
    if (!markers) {
        r.event.Judged.JudgedList = in.listBody(*rows, r.version >= kTags);
        return;
    }
    // The begin marker stands between the column count and the cells.
    const int columns = in.columnCount(*rows);
    expectMarker(in, kBeginJudged);
    DataList& list = r.event.Judged.JudgedList;
    list.columns = columns;
    list.rows = judgedCards(in, *rows, columns, rowsLine);
}

bool readResults(Reader& in, EventRead& r)
{
    in.section("the results");
    const std::optional<int> rows = in.rowsOrMarker(kResultsMissing);
    if (!rows)
        return false;
    r.event.Results.rList = in.listBody(*rows, r.version >= kTags);
    return true;
}

// Nothing follows the results. Lines after them come from a count too small somewhere before
// (the last rows of its list were left over), and the list they belong to would lose them
// without a word. Empty lines at the very end (an editor's line end added) hold nothing.
void expectEnd(Reader& in)
{
    const qsizetype first = in.lineNumber() + 1;
    const qsizetype left = in.remaining();
    bool holdsSomething = false;
    while (!in.atEnd())
        holdsSomething = !in.take().isEmpty() || holdsSomething;
    if (holdsSomething)
        throw Damage{left == 1 ? QStringLiteral("a line follows the results, where the file should end (line %1)").arg(first)
                               : QStringLiteral("%1 lines follow the results, where the file should end (from line %2 on)")
                                     .arg(left)
                                     .arg(first),
                     first};
}

// Where reading went out of step is not where the damage is: a count changed by damage is taken
// as it stands, and the lines after it are read as the values that count leads to, until one
// cannot be, thousands of lines further on. The organiser is told to look at and before it.
QString outOfStep(qsizetype line, bool beyondTheEnd)
{
    if (line <= 0) return QString();
    return QStringLiteral(" The file does not read as an event file from line %1 on; the fault may lie in a count "
                          "on that line or on any line before it%2.")
        .arg(line)
        .arg(beyondTheEnd ? QStringLiteral(", or the file may have been cut short") : QString());
}

// A file that the reader refuses may be a damaged event file or no event file at all (a picture
// given the extension): the message says both, names the file first, and then what the reader
// found, for whoever looks into a damaged file.
QString damagedText(const QString& fileName, const QString& why, qsizetype line, bool beyondTheEnd)
{
    const QString name =
        fileName.isEmpty() ? QStringLiteral("The file") : QStringLiteral("The file \"%1\"").arg(ShownText(fileName));
    return QStringLiteral("%1 is not a Tessivar event file (or is damaged) and cannot be opened: %2.").arg(name, why) +
           outOfStep(line, beyondTheEnd);
}

} // namespace

QString FileVersion::text() const
{
    return QStringLiteral("%1.%2").arg(majorNumber).arg(minorNumber);
}

FileVersion ProgramFileVersion()
{
    return FileVersion{TESSIVAR_VERSION_MAJOR, TESSIVAR_VERSION_MINOR};
}

FileVersion ParseVersionLine(const QString& line)
{
    if (!CiContains(line, QStringLiteral("version")))
        return {};
    // The whole part of the number the line begins with, then the digits after its point.
    qsizetype k = 0;
    const qsizetype n = line.size();
    while (k < n && line[k].isSpace())
        ++k;
    bool negative = false;
    if (k < n && (line[k] == u'-' || line[k] == u'+'))
        negative = line[k++] == u'-';
    auto digits = [&]() {
        qint64 value = 0;
        while (k < n && line[k] >= u'0' && line[k] <= u'9') {
            value = std::min<qint64>(value * 10 + (line[k].unicode() - u'0'), std::numeric_limits<int>::max());
            ++k;
        }
        return int(value);
    };
    FileVersion v;
    v.majorNumber = digits();
    if (negative)
        v.majorNumber = -v.majorNumber;
    if (k < n && line[k] == u'.') {
        ++k;
        v.minorNumber = digits();
    }
    return v;
}

QString ckCategory(const QString& text, const DataList& categories)
{
    if (text.isEmpty() || text.contains(u'-'))
        return text;
    QStringList parts = text.split(u',');
    for (QString& part : parts) {
        if (part.isEmpty())  // an unused category row has no name either
            continue;
        for (size_t r = 0; r < categories.rows.size(); ++r) {
            const DataRow& row = categories.rows[r];
            if (row.size() > 2 && CiEquals(row[2].text, part)) {
                part = QStringLiteral("%1-%2").arg(qulonglong(r), 2, 10, QLatin1Char('0')).arg(row[2].text);
                break;
            }
        }
    }
    return parts.join(u',');
}

QByteArray WriteEventData(const EventData& event, FileVersion version, const QString& headerMark)
{
    const auto write = [&](Writer& w) {
        writeSettings(w, event, headerMark);
        writeSetUp(w, event);
        writeSections(w, event);
    };
    Writer count(version, Writer::Mode::Count);
    write(count);
    Writer w(version, Writer::Mode::Write, count.size());
    write(w);
    return w.bytes();
}

EventRead ReadEventData(const QByteArray& bytes, const EventReadOptions& options)
{
    EventRead r;
    Reader in(SplitLines(DecodeText(bytes)));
    bool setUpReached = false;
    try {
        if (in.atEnd())
            throw Damage{QStringLiteral("it is empty")};
        in.section("the header");
        r.versionLine = in.next();
        if (CiEquals(r.versionLine, QString::fromLatin1(kEventFileWarning))) {
            in.next();
            in.next();
            r.headerMark = in.next();
            r.versionLine = in.next();
        }
        r.versioned = CiContains(r.versionLine, QStringLiteral("version"));
        r.version = ParseVersionLine(r.versionLine);
        if (r.version > options.program) {
            r.status = EventRead::Status::Newer;
            return r;
        }

        const LaterCounts later = readSettings(in, r);
        setUpReached = true;
        readSetUp(in, r, later);
        r.through = EventSection::SetUp;
        if (options.mode != EventReadMode::SetUp) {
            if (r.version >= kTieBreakers)
                readTieBreakers(in, r);
            r.through = EventSection::TieBreakers;
            // The file may end cleanly before each of the last four sections.
            if (!in.atEnd()) {
                readDirectors(in, r);
                r.through = EventSection::Directors;
            }
            if (options.mode != EventReadMode::SetUpAndDirectors && r.through == EventSection::Directors &&
                !in.atEnd()) {
                readRoster(in, r, later);
                r.through = EventSection::Roster;
            }
            if (options.mode == EventReadMode::Full && r.through == EventSection::Roster && !in.atEnd()) {
                readJudged(in, r);
                r.through = EventSection::Judged;
            }
            if (options.mode == EventReadMode::Full && r.through == EventSection::Judged && !in.atEnd()) {
                r.resultsStored = readResults(in, r);
                r.through = EventSection::Results;
            }
            if (options.mode == EventReadMode::Full)
                expectEnd(in);
        }
        r.status = EventRead::Status::Read;
    } catch (Damage d) {
        // A file whose first line names no version and that does not read as the oldest
        // layout's settings (a tab-delimited export, a picture, a note) is no event file at
        // all: what is wrong is that line, not the count the reader had got to after it.
        if (!r.versioned && !setUpReached && in.lineCount() > 0 &&
            !CiEquals(r.versionLine, QString::fromLatin1(kEventFileWarning))) {
            const QString after = d.line == 0 && in.atEnd()
                                      ? QStringLiteral("the file ends after %1 %2")
                                            .arg(in.lineCount())
                                            .arg(in.lineCount() == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
                                      : d.why;
            d = Damage{QStringLiteral("its first line (\"%1\") is not a version line such as \"%2 Version\", with which "
                                      "an event file begins, and %3")
                           .arg(ShownText(r.versionLine, kQuotedLength), ProgramFileVersion().text(), after)};
        }
        r.status = EventRead::Status::Damaged;
        r.damage = d.why;
        r.damageLine = d.line;
        r.damageBeyondTheEnd = d.beyondTheEnd;
        r.error = damagedText(options.fileName, d.why, d.line, d.beyondTheEnd);
        r.event = EventData{};
    }
    return r;
}

JudgedCards ReadJudgedCards(const QByteArray& bytes, int columns, const QString& fileName, const QString& eventName)
{
    JudgedCards cards;
    const QString file = fileName.isEmpty() ? QStringLiteral("The other event's file")
                                            : QStringLiteral("The file \"%1\"").arg(ShownText(fileName));
    const auto refuse = [&](const QString& why, qsizetype line = 0, bool beyondTheEnd = false) {
        cards.error = QStringLiteral("%1 cannot be merged: %2.").arg(file, why) + outOfStep(line, beyondTheEnd);
        return cards;
    };
    EventReadOptions options;
    options.fileName = fileName;
    options.program = FileVersion{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    const EventRead read = ReadEventData(bytes, options);
    if (!read.ok())
        return refuse(read.damage, read.damageLine, read.damageBeyondTheEnd);
    // A file may end cleanly before its last sections; a merge file that does has lost its cards
    // (a copy interrupted), which is not the same as having none.
    if (read.through < EventSection::Judged)
        return refuse(QStringLiteral("it ends before its judged cards"));
    const DataList& groups = read.event.Setup.Groups;
    const QString theirs = groups.rows.empty() || groups.rows[0].size() < 2 ? QString() : groups.rows[0][1].text;
    if (!CiEquals(theirs.trimmed(), eventName.trimmed())) {
        cards.error = QStringLiteral("%1 is a file of the event \"%2\", not of \"%3\": it cannot be merged. "
                                     "Nothing was added.")
                          .arg(file, ShownText(theirs.trimmed()), ShownText(eventName.trimmed()));
        return cards;
    }
    if (read.version < kAutoSaveAndMarkers)
        return cards;
    const DataList& judged = read.event.Judged.JudgedList;
    if (judged.rows.empty())
        return cards;
    if (judged.columns != columns)
        return refuse(QStringLiteral("its judged cards have %1 columns where this event's have %2")
                          .arg(judged.columns)
                          .arg(columns));
    cards.rows = judged.rows;
    const EventData& e = read.event;
    cards.students = e.Students.StudentList.rows;
    for (const std::optional<DataList>& links : {e.Links.Primary, e.Links.Secondary})
        if (links) cards.students.insert(cards.students.end(), links->rows.begin(), links->rows.end());
    return cards;
}
