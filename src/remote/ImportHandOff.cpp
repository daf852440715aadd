/*
 * Points the import window at a given folder before asking for its file list.
 */
#include "remote/ImportHandOff.h"

#include "imports/ImportFromEmailsWindow.h"

void HandFolderToImport(const QString& folder)
{
    ImportFromEmailsWindow& import = ImportFromEmails();
    import.FilesToImport = folder;
    import.GetTheListOfFiles();
    import.Directory.setEnabled(false);
    import.show();
}
