#pragma once
// The add/edit director dialog: one form row per column of the director list. An edit that
// renames the school carries the new name to the school's students and results.

#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Window.h"
#include "roster/InputForm.h"

class DirectorAddRecordWindow : public Window {
    Q_OBJECT
public:
    DirectorAddRecordWindow();

    StaticText StaticText1;
    ListBox Input;
    PushButton AddNew;
    PushButton AddClose;
    PushButton Close2;
    CheckBox Change;  // hidden: ticked while editing

    // The School of the record when its edit began.
    QString OldSchool;

    static const QString kAddCaption;
    static const QString kChangeCaption;

    void Event_Open() override;
    bool Event_KeyDown(int key) override;
    void Input_Open();
    void AddClose_Action();
    void Close2_Action();
    void AddNew_Action();
    void Change_Action();

    // True when a required field is empty (the organiser has been told).
    bool CheckEm();
    void AddEm(bool editing);
    void ClearEm();
    void PopulateInput();
    // Carries a changed School to the students and results rows of the old one.
    void UpdateSchools();

    // The form as it stands is the form as opened (the opener calls it once it has filled the
    // form): leaving it asks only once something in it was changed.
    void keepAsOpened() { opened_ = FormValues(Input); }
    bool holdsTyping() const { return FormValues(Input) != opened_; }

protected:
    // The close box asks as "Close - No Save" does.
    void closeEvent(QCloseEvent* e) override;

private:
    QStringList opened_;
};

DirectorAddRecordWindow& DirectorAddRecord();
