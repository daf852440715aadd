/*
 * Turns the text and image output of command-line tools into values a test can compare. The
 * readers that take a path get their data through run, which waits for the tool to end and gives
 * nothing back once it has reported a failure. They parse whatever they receive, so a failed tool
 * leads to an empty or zero result and the test goes on. PdfLineStarting starts no tool and only
 * picks from words already read.
 */
#include "support/PdfReadBack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs a poppler tool and gives its standard output; fails the test when it does not run to
// a clean end.
QByteArray run(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << tool.toStdString() << " could not be started (poppler-utils missing?)";
        return {};
    }
    // Gives the tool an end of file on its standard input, so that it cannot sit waiting for more.
    p.closeWriteChannel();
    // A tool still running after 60 seconds, a crash and an exit code other than 0 all count as
    // failure; on return, p's destructor kills a tool that still runs.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << ' ' << args.join(QLatin1Char(' ')).toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

} // namespace

// gtest finds this function by its argument type and uses it to show a word in failure messages
// instead of raw bytes.
void PrintTo(const PdfWord& w, std::ostream* os)
{
    *os << "page " << w.page << " \"" << w.text.toStdString() << "\" [" << w.xMin << ", " << w.yMin
        << " - " << w.xMax << ", " << w.yMax << "]";
}

int PdfPageCount(const QString& path)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {path}));
    // MultilineOption lets ^ match at the start of each line; without it the entry would be found
    // only on the first line.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QSizeF PdfPageSize(const QString& path)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {path}));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"), QRegularExpression::MultilineOption)
            .match(info);
    // A line giving 612 x 792 pts becomes QSizeF(612, 792).
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

std::vector<QStringList> PdfPageLines(const QString& path)
{
    const QString text = QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}));
    QStringList pages = text.split(QLatin1Char('\f'));
    // Only one entry goes, so a blank last page with its own form feed still counts. Empty output
    // also splits into one empty entry, which leaves no pages.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();  // the form feed after the last page
    std::vector<QStringList> out;
    for (const QString& page : pages) {
        QStringList lines = page.split(QLatin1Char('\n'));
        for (QString& line : lines) {
            qsizetype end = line.size();
            // Only the end is cut: leading blanks carry the layout.
            while (end > 0 && line.at(end - 1).isSpace())
                --end;
            line.truncate(end);
        }
        // Empty lines between texts stay, so a line's index still tells its place on the page.
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        out.push_back(lines);
    }
    return out;
}

QStringList PdfFirstPageLines(const QString& path)
{
    std::vector<QStringList> pages = PdfPageLines(path);
    if (pages.empty()) {
        ADD_FAILURE() << "No page in " << path.toStdString();
        return {};
    }
    return pages.front();
}

std::vector<PdfWord> PdfWords(const QString& path)
{
    const QByteArray html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    std::vector<PdfWord> words;
    QXmlStreamReader xml(html);
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const QXmlStreamAttributes a = xml.attributes();
            PdfWord w;
            w.page = page;
            w.xMin = a.value(QLatin1String("xMin")).toDouble();
            w.yMin = a.value(QLatin1String("yMin")).toDouble();
            w.xMax = a.value(QLatin1String("xMax")).toDouble();
            w.yMax = a.value(QLatin1String("yMax")).toDouble();
            // This moves the reader on to the word's end tag, so the attributes have to be read
            // before it.
            w.text = xml.readElementText();
            words.push_back(w);
        }
    }
    // Words read before the error are still returned. Empty output is an error here too, so a
    // failed tool is reported twice.
    if (xml.hasError())
        ADD_FAILURE() << "pdftotext -bbox gave unreadable output: " << xml.errorString().toStdString();
    return words;
}

std::vector<PdfWord> PdfLineStarting(const std::vector<PdfWord>& words, const QString& first, int page)
{
    std::vector<PdfWord> line;
    for (const PdfWord& w : words) {
        if (w.page != page)
            continue;
        if (line.empty()) {
            if (w.text == first)
                line.push_back(w);
        } else if (std::abs(w.yMax - line.front().yMax) < 0.5 && w.xMin > line.back().xMin) {
            // Half a point of play is allowed on the baseline: from 100.0, a word at 100.4 joins
            // and one at 100.6 does not. It must also start to the right of the last word taken.
            line.push_back(w);
        }
    }
    if (line.empty())
        ADD_FAILURE() << "No word \"" << first.toStdString() << "\" on page " << page;
    return line;
}

QStringList PdfFonts(const QString& path)
{
    const QStringList lines = QString::fromUtf8(run(QStringLiteral("pdffonts"), {path})).split(QLatin1Char('\n'));
    QStringList fonts;
    // Two heading lines, then one font per line, its name first.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QString name = lines[i].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        if (!name.isEmpty())
            fonts << name.section(QLatin1Char('+'), -1);
    }
    return fonts;
}

QImage PdfPageImage(const QString& path, int page, int dpi, const QString& savePath)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // The same page as first and last draws just that one, and -singlefile keeps the page number
    // out of the file name, so the result is exactly the prefix with .png.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                     QString::number(page), QStringLiteral("-singlefile"), path, prefix});
    // The image is loaded into memory here, before the temporary directory is deleted on return.
    QImage image(prefix + QStringLiteral(".png"));
    if (image.isNull())
        ADD_FAILURE() << "pdftoppm made no image of page " << page << " of " << path.toStdString();
    else if (!savePath.isEmpty()) {
        QDir().mkpath(QFileInfo(savePath).absolutePath());
        image.save(savePath);
    }
    return image;
}
