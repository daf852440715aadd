#pragma once
// The judging station in card mode over a real serial line: a pseudo-terminal pair with the
// simulated card reader on its far end, offered to the station as the second of two ports.
// The station's quiet-line timer is one the test fires: a card's bytes are handed over when
// the test says the line is quiet.

#include "JudgingFixture.h"

#include "judging/ChatsworthPortWindow.h"
#include "platform/SerialPort.h"
#include "support/headless/CardImages.h"
#include "support/headless/EventWait.h"
#include "support/headless/ManualTimer.h"
#include "support/headless/SimulatedReader.h"

#include <memory>

class StationTest : public JudgingTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Chooses the reader model as the organiser does (its radio button) and waits for the
    // reader to be in accept mode.
    void chooseModel(SimModel model);
    SimulatedReader& reader() { return *reader_; }
    // The reader's accept-mode commands as bytes.
    static QByteArray on(SimModel m) { return SimEnable(m); }
    static QByteArray off(SimModel m) { return SimDisable(m); }

    // Feeds a card (waiting for accept mode first) and lets the line fall quiet.
    void feed(const CardMarks& marks, FrameStyle style = {}, const QList<int>& cuts = {});
    // Sends bytes whatever the reader's mode, then lets the line fall quiet.
    void send(const QByteArray& bytes, const QList<int>& cuts = {});
    void quiet() { quiet_->fire(); }
    // Waits until the reader has taken every command the station sent.
    void settle();

    // A clean card of the judge for the student, with values on the first lines.
    static CardMarks card(int judge, const QString& id, const QList<int>& values = {40, 30, 20})
    {
        return CardMarks::clean(judge, id, values);
    }

    SimModel model_ = SimModel::Acp200;
    ManualTimer* quiet_ = nullptr;

private:
    std::unique_ptr<SimulatedReader> reader_;
};
