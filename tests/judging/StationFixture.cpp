/*
 * Joins the judging station to a simulated card reader over a pseudo-terminal. Cards and raw bytes
 * go in through feed and send, which then call quiet and settle so that a test resumes with the
 * exchange finished. The gap timer is a manual one, kept at hand through quiet_.
 */
#include "StationFixture.h"

void StationTest::SetUp()
{
    JudgingTest::SetUp();
    reader_ = std::make_unique<SimulatedReader>(model_);
    ASSERT_FALSE(reader_->portPath().isEmpty()) << "no pseudo-terminal pair";
    SetSerialPortList(QList<SerialPortEntry>{{"ttyS0", "/dev/null"}, {"reader", reader_->portPath()}});
    ChatsworthPort().CurrentPort.setText(QStringLiteral("1  (reader)"));
    reader_->StationHasRead = [] { return Judge().SerialBytesRead; };
    auto timer = std::make_unique<ManualTimer>();
    // The plain pointer is taken before ownership moves to the window.
    quiet_ = timer.get();
    Judge().useCardTimer(std::move(timer), 50);
}

void StationTest::TearDown()
{
    // The line is closed before the reader's end goes, which would be a fault to report.
    if (JudgeWindow* judge = existingWindow<JudgeWindow>()) judge->closeSerial();
    SetSerialPortList(std::nullopt);
    JudgingTest::TearDown();
    reader_.reset();
}

void StationTest::chooseModel(SimModel model)
{
    RadioButton& button = model == SimModel::Acp100 ? Judge().ChatsworthACP100 : Judge().ChatsworthACP200;
    button.click();
    ASSERT_TRUE(WaitUntil([this] { return reader_->accepting(); }, 60000)) << "the reader was not switched on";
}

void StationTest::settle()
{
    // Settled means the reader has received exactly as many bytes as the station has written.
    ASSERT_TRUE(WaitUntil([&] { return reader_->received().size() == Judge().SerialBytesWritten; }, 60000))
        << "the reader did not get every command";
}

void StationTest::feed(const CardMarks& marks, FrameStyle style, const QList<int>& cuts)
{
    // Commands still on their way must reach the reader before the card does.
    settle();
    ASSERT_TRUE(reader_->feed(CardImage(marks), style, cuts)) << "the reader took no card";
    quiet();
    settle();
}

void StationTest::send(const QByteArray& bytes, const QList<int>& cuts)
{
    ASSERT_TRUE(reader_->send(bytes, cuts));
    quiet();
    settle();
}
