#include "app/DataWindow.h"

#include "app/App.h"

DataWindow::DataWindow(const QString& className, const QString& title, int width, int height,
                       const QString& titlePrefix, Kind kind)
    : Window(className, title, width, height, kind), titlePrefix_(titlePrefix)
{
}

bool DataWindow::Event_CancelClose(bool appQuitting)
{
    if (!appQuitting && !App().ClearAllVariables) {
        hide();
        return true;
    }
    return false;
}

void DataWindow::Event_Activate()
{
    updateTitle();
}

void DataWindow::updateTitle()
{
    if (titlePrefix_.isEmpty()) return;
    QString name = App().eventName();
    if (!name.isEmpty()) setTitle(titlePrefix_ + name);
}
