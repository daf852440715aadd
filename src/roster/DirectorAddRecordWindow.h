#pragma once
// The add/edit director dialog: one form row per column of the director list. An edit that
// renames the school carries the new name to the school's students and results.

#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Window.h"
#include "roster/InputForm.h"

class DirectorAddRecordWindow : public RecordFormWindow {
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
    void AddNew_Action();
    void Change_Action();

    // True when a required field is empty (the organiser has been told).
    bool CheckEm();
    void AddEm(bool editing);
    void ClearEm();
    void PopulateInput();
    // Carries a changed School to the students and results rows of the old one.
    void UpdateSchools();

protected:
    QStringList formState() const override { return FormValues(Input); }
};

DirectorAddRecordWindow& DirectorAddRecord();
