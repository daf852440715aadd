// Decoding a file's bytes, splitting them into lines and flattening a value onto one line:
// no line holds a line end, nothing is invented, and a flattened value is one line.

#include "FuzzCheck.h"
#include "platform/core/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = DecodeText(bytes);
    check(text.size() <= bytes.size());

    const QStringList lines = SplitLines(text);
    qsizetype chars = 0;
    for (const QString& line : lines) {
        check(!line.contains(u'\n') && !line.contains(u'\r'));
        chars += line.size();
    }
    check(chars <= text.size());
    // Joined with LF and split again, the lines come back the same.
    if (!lines.isEmpty()) check(SplitLines(lines.join(u'\n')) == lines || lines.last().isEmpty());

    for (bool tabsToo : {false, true}) {
        const QString one = OneLine(text, tabsToo);
        check(one.size() <= text.size());
        check(SplitLines(one).size() <= 1);
        if (tabsToo) check(!one.contains(u'\t'));
    }
    return 0;
}
