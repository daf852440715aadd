/*
 * Cuts and joins path texts and judges whether a name listed by a server may be used inside a
 * local folder. Nothing here keeps state, so the functions can be called in any order. Local paths
 * are cut at the caller's delimiter, server paths at "/". CheckServerName gives the verdict on a
 * name and ServerNameProblem puts the reason into words, so a change to one rule has to be made in
 * both.
 */
#include "ftp/FTPPaths.h"

#include <cerrno>

QString UpOneLocalDirectory(const QString& path, const QString& delimiter)
{
    if (delimiter.size() != 1)
        return {};
    // The last character is passed over, so a folder path ending in the
    // delimiter gives its parent.
    const qsizetype at = path.size() >= 2 ? path.lastIndexOf(delimiter[0], path.size() - 2) : -1;
    // "/a/b/" is searched from index 3, the "/" at index 2 is found and "/a/" comes back. "/"
    // alone gives "".
    return at < 0 ? QString() : path.left(at + 1);
}

QString GetDirFromPath(const QString& path, const QString& delimiter)
{
    if (delimiter.size() != 1)
        return {};
    const qsizetype at = path.lastIndexOf(delimiter[0]);
    return at < 0 ? QString() : path.left(at + 1);
}

QString GetFileFromPath(const QString& path)
{
    // Without a "/" the search gives -1, so mid starts at 0 and the whole path comes back.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString StripTrailingSlash(const QString& path)
{
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == u'/')
        --end;
    return path.left(end);
}

QString JoinServerPath(const QString& directory, const QString& name)
{
    if (directory.endsWith(u'/'))
        return directory + name;
    return directory + u'/' + name;
}

ServerNameUse CheckServerName(const QString& name)
{
    if (name.isEmpty())
        return ServerNameUse::Skip;
    if (name == u"." || name == u"..")
        return ServerNameUse::Refuse;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return ServerNameUse::Refuse;
    }
    return ServerNameUse::Take;
}

QString ServerNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("the name is empty");
    if (name == u".")
        return QStringLiteral("the name \".\" stands for the folder itself");
    if (name == u"..")
        return QStringLiteral("the name \"..\" stands for the folder above");
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\')
            return QStringLiteral("the name holds \\ or /, which would lead into another folder");
    }
    // This is a second pass, so that a name holding both a slash and a control character is
    // explained by the slash, whichever comes first.
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("the name holds a line break or another control character");
    }
    return {};
}

bool IsNameRefusal(int systemError)
{
    // ENAMETOOLONG: longer than the file system allows; EILSEQ: characters it cannot store;
    // EINVAL: characters or a form it does not allow (a memory stick's file system).
    return systemError == ENAMETOOLONG || systemError == EILSEQ || systemError == EINVAL;
}
