/*
 * Checks the options pages for downloads, the speed limiter, the scheduler and the speed meter.
 * Each test fills the fixture's settings, opens a page, works its controls, then saves and reads
 * back what reached the dialog's own copy of the settings. A refused save is expected to leave
 * exactly one message box, taken from the fixture's prompts, and to keep the stored values. Many
 * checks are unit changes: the settings hold bytes or milliseconds while the pages show kilobytes,
 * megabytes or seconds.
 */
#include "OptionsFixture.h"

#include "dialogs/DownloadsAdvancedPage.h"
#include "dialogs/DownloadsPage.h"
#include "dialogs/SchedulerPage.h"
#include "dialogs/SpeedLimiterPage.h"
#include "dialogs/SpeedMeterPage.h"
#include "dialogs/UpDownCtrl.h"
#include "support/QStringPrinter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimeEdit>

namespace {

using DownloadOptionPagesTest = OptionsFixture;

// Builds a SYSTEMTIME from a local date and time so cases read as plain numbers; seconds default
// to zero.
SYSTEMTIME At(int year, int month, int day, int hour, int minute, int second = 0)
{
    return SystemTimeFromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}

} // namespace

TEST_F(DownloadOptionPagesTest, TheDefaultFolderIsTrimmedCutOfItsSlashesAndMustExist)
{
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("dl")));
    const QString dl = folder.path() + QStringLiteral("/dl");
    // Spaces around the path and trailing slashes are cut before the check, and the path must name
    // an existing absolute folder. The last case keeps an existing parent but is refused for its
    // length.
    const struct
    {
        QString typed;
        const char* message; // none: accepted
    } kCases[] = {
        {QStringLiteral("  ") + dl + QStringLiteral("//  "), nullptr},
        {dl, nullptr},
        {QStringLiteral("   "), "请输入下载位置。"},
        {QStringLiteral("/does/not/exist"), "指定的下载位置不存在。"},
        {QStringLiteral("a"), "指定的下载位置不存在。"},
        {QStringLiteral("/"), "指定的下载位置不存在。"},
        {QStringLiteral("dl"), "指定的下载位置不存在。"}, // relative
        {dl + QStringLiteral("/") + QString(1827, u'x'), "下载位置过长。"},
    };
    Open(OptionsPageDownloads);
    QWidget* edit = Page<CDownloadsPage>()->FolderEdit();
    for (const auto& c : kCases) {
        // A marker value, so a refused save can be seen to leave the setting untouched.
        dialog->m_settings.DefaultDownloadLocation = QStringLiteral("unchanged");
        SetText(Page<CDownloadsPage>()->FolderEdit(), c.typed);
        EXPECT_EQ(Save(OptionsPageDownloads), !c.message) << c.typed.toStdString();
        if (c.message) {
            EXPECT_EQ(TakeBoxes(), QStringList{QString::fromUtf8(c.message)});
            // Focus is sent back to the edit so the user can correct it.
            EXPECT_EQ(dialog->Page(OptionsPageDownloads)->m_hWndFocusControl, edit);
            EXPECT_EQ(dialog->m_settings.DefaultDownloadLocation, QStringLiteral("unchanged"));
        } else {
            EXPECT_EQ(dialog->m_settings.DefaultDownloadLocation, dl);
        }
    }
}

TEST_F(DownloadOptionPagesTest, DownloadsListsAndNumbersConvertTheirUnits)
{
    settings.ConcurrentDownloads = 12;
    settings.MaxSectionCountPerDownload = 0;
    settings.MaxAttempts = 3;
    settings.PauseBetweenAttempts = 2500;
    settings.MinSectionSize = 3 << 20;
    Open(OptionsPageDownloads);
    // 12 is shown as 8, and saving stores that 8.
    EXPECT_EQ(Text(Page<CDownloadsPage>()->ConcurrentBox()), QStringLiteral("8"));
    // 0 has no entry in the list, so nothing is selected.
    EXPECT_EQ(Page<CDownloadsPage>()->SectionsBox()->currentIndex(), -1);
    EXPECT_EQ(Page<CDownloadsPage>()->AttemptsBox()->count(), 10);
    EXPECT_EQ(Text(Page<CDownloadsPage>()->AttemptsBox()), QStringLiteral("3"));
    // 2500 ms is shown in whole seconds, 2, and saved back as 2000.
    EXPECT_EQ(Text(Page<CDownloadsPage>()->PauseEdit()), QStringLiteral("2"));
    // 3 << 20 = 3145728 bytes is shown as 3 megabytes; typing 5 stores 5 × 1048576 = 5242880.
    EXPECT_EQ(Text(Page<CDownloadsPage>()->MinSectionSizeEdit()), QStringLiteral("3"));
    SetText(Page<CDownloadsPage>()->MinSectionSizeEdit(), QStringLiteral("5"));
    ASSERT_TRUE(Save(OptionsPageDownloads));
    EXPECT_EQ(dialog->m_settings.ConcurrentDownloads, 8);
    EXPECT_EQ(dialog->m_settings.MaxSectionCountPerDownload, 0) << "no entry: 0, as specified";
    EXPECT_EQ(dialog->m_settings.MaxAttempts, 3);
    EXPECT_EQ(dialog->m_settings.PauseBetweenAttempts, 2000);
    EXPECT_EQ(dialog->m_settings.MinSectionSize, 5242880);

    const struct
    {
        // The edit to fill, as a member function pointer called on the page.
        QLineEdit* (CDownloadsPage::*edit)() const;
        const char* text;
        const char* message;
    } kRefusals[] = {
        {&CDownloadsPage::MinSectionSizeEdit, "1025", "请输入一个介于 1 和 1024 之间的值"},
        {&CDownloadsPage::MinSectionSizeEdit, "0", "请输入一个介于 1 和 1024 之间的值"},
        {&CDownloadsPage::PauseEdit, "31", "请输入一个介于 0 和 30 之间的值"},
    };
    for (const auto& r : kRefusals) {
        // Both edits are reset to valid values first, so each save fails only on the edit the case
        // sets.
        SetText(Page<CDownloadsPage>()->MinSectionSizeEdit(), QStringLiteral("1"));
        SetText(Page<CDownloadsPage>()->PauseEdit(), QStringLiteral("0"));
        SetText((Page<CDownloadsPage>()->*r.edit)(), QString::fromUtf8(r.text));
        EXPECT_FALSE(Save(OptionsPageDownloads));
        EXPECT_EQ(TakeBoxes(), QStringList{QString::fromUtf8(r.message)});
    }
}

TEST_F(DownloadOptionPagesTest, BrowsePicksTheFolderStartingAtTheTypedOne)
{
    Open(OptionsPageDownloads);
    const QString typed = QDir::tempPath(); // a folder that exists: one that does not opens the download folder
    SetText(Page<CDownloadsPage>()->FolderEdit(), typed);
    // Queued answers for the folder prompt: the first browse picks a folder, and the second is
    // cancelled.
    prompts.folders = {QStringLiteral("/picked"), std::nullopt};
    auto* browse = Page<CDownloadsPage>()->BrowseButton();
    browse->click();
    EXPECT_EQ(Text(Page<CDownloadsPage>()->FolderEdit()), QStringLiteral("/picked"));
    browse->click();
    EXPECT_EQ(Text(Page<CDownloadsPage>()->FolderEdit()), QStringLiteral("/picked")) << "Cancel keeps the text";
    ASSERT_EQ(prompts.folderRequests.size(), 2);
    EXPECT_EQ(prompts.folderRequests[0].title, QStringLiteral("请选择下载位置"));
    EXPECT_EQ(prompts.folderRequests[0].initial, typed);
    EXPECT_TRUE(prompts.boxes.isEmpty()) << "nothing checked until the page is saved";
}

TEST_F(DownloadOptionPagesTest, TransferSizeListShowsThePrefixEntryAndStoresOnlyAPick)
{
    const struct
    {
        int32_t bytes;
        const char* shown;
    } kCases[] = {{4096, "4"}, {3072, "32"}, {4194304, "4096"}, {512, ""}};
    for (const auto& c : kCases) {
        settings.MaxTransferBufferSize = c.bytes;
        Open(OptionsPageDownloadsAdvanced);
        EXPECT_EQ(Text(Page<CDownloadsAdvancedPage>()->BufferSizeBox()), QString::fromUtf8(c.shown)) << c.bytes;
        // Saving without touching the list keeps even a byte count the list could not match.
        EXPECT_TRUE(Ok());
        EXPECT_EQ(dialog->m_settings.MaxTransferBufferSize, c.bytes) << "a visit keeps it";
    }
    settings.UpdateDownloadStubEvery = 52428800;
    Open(OptionsPageDownloadsAdvanced);
    auto* list = Page<CDownloadsAdvancedPage>()->BufferSizeBox();
    ASSERT_EQ(list->count(), 13);
    EXPECT_EQ(list->itemText(10), QStringLiteral("1024"));
    // 52428800 bytes is 50 megabytes.
    EXPECT_EQ(Text(Page<CDownloadsAdvancedPage>()->StubIntervalEdit()), QStringLiteral("50"));
    list->setCurrentIndex(9);
    // The key moves the selection from index 9 to 10, the 1024 entry, as a user would.
    QTest::keyClick(list, Qt::Key_Down); // the user picks "1024"
    SetText(Page<CDownloadsAdvancedPage>()->StubIntervalEdit(), QStringLiteral("0"));
    EXPECT_FALSE(Save(OptionsPageDownloadsAdvanced));
    EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("请输入一个介于 1 和 1024 之间的值")});
    SetText(Page<CDownloadsAdvancedPage>()->StubIntervalEdit(), QStringLiteral("1024"));
    ASSERT_TRUE(Save(OptionsPageDownloadsAdvanced));
    // 1024 kilobytes is stored as 1048576 bytes, and the 1024 megabyte interval as 1073741824.
    EXPECT_EQ(dialog->m_settings.MaxTransferBufferSize, 1048576);
    EXPECT_EQ(dialog->m_settings.UpdateDownloadStubEvery, 1073741824);
}

TEST_F(DownloadOptionPagesTest, SpeedLimiterTrackBarsClampAndTheirLabelsFollow)
{
    settings.HighSpeedDelay = 0;
    settings.MediumSpeedDelay = 5000;
    settings.LowSpeedDelay = 200;
    Open(OptionsPageSpeedLimiter);
    // With these values the unlimited slider is disabled; the stored 0 is clamped up to 1, and
    // 5000 is shown as 1500.
    EXPECT_FALSE(Page<CSpeedLimiterPage>()->UnlimitedSlider()->isEnabled());
    EXPECT_EQ(Page<CSpeedLimiterPage>()->Sliders()[0]->value(), 1);
    EXPECT_EQ(Text(Page<CSpeedLimiterPage>()->ValueLabels()[0]), QStringLiteral("1"));
    EXPECT_EQ(Text(Page<CSpeedLimiterPage>()->ValueLabels()[1]), QStringLiteral("1500"));
    EXPECT_EQ(Text(Page<CSpeedLimiterPage>()->ValueLabels()[2]), QStringLiteral("200"));
    auto* medium = Page<CSpeedLimiterPage>()->Sliders()[1];
    // While the slider is held down, its label tracks the dragged position.
    medium->setSliderDown(true);
    medium->setSliderPosition(700); // while dragging
    EXPECT_EQ(Text(Page<CSpeedLimiterPage>()->ValueLabels()[1]), QStringLiteral("700"));
    medium->setSliderDown(false);
    ASSERT_TRUE(Save(OptionsPageSpeedLimiter));
    // The clamped value is what gets saved: 0 became 1.
    EXPECT_EQ(dialog->m_settings.HighSpeedDelay, 1);
    EXPECT_EQ(dialog->m_settings.MediumSpeedDelay, 700);
    // Set Default reaches the dialog's settings without a further save, so the medium delay is
    // already 100.
    ClickSetDefault();
    EXPECT_EQ(Text(Page<CSpeedLimiterPage>()->ValueLabels()[0]), QStringLiteral("50"));
    EXPECT_EQ(dialog->m_settings.MediumSpeedDelay, 100);
}

TEST_F(DownloadOptionPagesTest, SchedulerRefusesAStopNotAfterTheStartAndNow)
{
    // The fixed current time, 09:05:30, that the stop time must come after.
    now = At(2024, 3, 5, 9, 5, 30);
    settings.ScheduleAllItems = 1;
    settings.SchedulerStopAction = 1;
    const struct
    {
        SYSTEMTIME start;
        SYSTEMTIME stop;
    } kRefused[] = {
        {At(2024, 3, 5, 10, 0), At(2024, 3, 5, 10, 0)}, // the same moment
        {At(2024, 3, 5, 11, 0), At(2024, 3, 5, 10, 0)}, // before the start
        {At(2024, 3, 5, 8, 0), At(2024, 3, 5, 9, 5)},   // 09:05 is past at 09:05:30
    };
    for (const auto& c : kRefused) {
        SettingStore(settings.SchedulerOn, 1);
        settings.SchedulerStartTime = c.start;
        settings.SchedulerStopTime = c.stop;
        Open(OptionsPageScheduler);
        // Choosing scheduled items gives the save a change that lands even though the time check
        // then refuses it.
        Page<CSchedulerPage>()->ScheduledItemsRadio()->click();
        EXPECT_FALSE(Save(OptionsPageScheduler));
        EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("停止时间必须大于开始时间和当前时间。")});
        EXPECT_EQ(dialog->m_settings.ScheduleAllItems, 0) << "stored before the check";
        EXPECT_EQ(dialog->m_settings.SchedulerStopTime, c.stop);
    }

    settings.SchedulerStartTime = At(2024, 3, 10, 10, 0, 15); // a Sunday
    settings.SchedulerStopTime = At(2024, 3, 10, 23, 59);
    Open(OptionsPageScheduler);
    // The list index is the FinishAction value, and that value is what gets stored.
    Page<CSchedulerPage>()->StopActionBox()->setCurrentIndex(FinishShutDown);
    ASSERT_TRUE(Save(OptionsPageScheduler));
    const SYSTEMTIME start = dialog->m_settings.SchedulerStartTime;
    // The start's seconds are dropped on save: 10:00:15 comes back as 10:00:00, with its weekday
    // filled in.
    EXPECT_EQ(start, At(2024, 3, 10, 10, 0));
    EXPECT_EQ(start.wDayOfWeek, 0);
    EXPECT_EQ(dialog->m_settings.SchedulerStopAction, FinishShutDown);
}

TEST_F(DownloadOptionPagesTest, SchedulerOffStoresOnlyTheSwitchAndTheAutoTurnOn)
{
    SettingStore(settings.SchedulerOn, 1);
    settings.SchedulerAutoTurnOn = 0;
    settings.ScheduleAllItems = 1;
    settings.SchedulerStopAction = 9; // no entry: the list shows none
    settings.SchedulerStartTime = At(2024, 3, 5, 10, 0);
    settings.SchedulerStopTime = At(2024, 3, 5, 10, 0);
    Open(OptionsPageScheduler);
    const CSchedulerPage* page = Page<CSchedulerPage>();
    EXPECT_EQ(Page<CSchedulerPage>()->StopActionBox()->currentIndex(), -1);
    EXPECT_EQ(Page<CSchedulerPage>()->StopActionBox()->itemText(3), QStringLiteral("切换到睡眠模式"));
    EXPECT_EQ(Page<CSchedulerPage>()->StopDateEdit()->date(), QDate(2024, 3, 5));
    EXPECT_EQ(Page<CSchedulerPage>()->StopTimeEdit()->time(), QTime(10, 0));
    // SchedulerOn was 1, so the click turns the scheduler off and disables every schedule control
    // except auto turn-on.
    Page<CSchedulerPage>()->SchedulerOnCheck()->click();
    const QWidget* const schedule[] = {page->AllItemsRadio(),   page->ScheduledItemsRadio(), page->StartLabel(),
                                       page->StartDateEdit(),   page->StartTimeEdit(),       page->ActionLabel(),
                                       page->StopLabel(),       page->StopDateEdit(),        page->StopTimeEdit(),
                                       page->StopActionLabel(), page->StopActionBox()};
    for (const QWidget* control : schedule)
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(page->AutoTurnOnCheck()->isEnabled());
    Page<CSchedulerPage>()->AutoTurnOnCheck()->click();
    // Changed while disabled, yet not stored: with the scheduler off, only the switch and auto
    // turn-on are saved.
    Page<CSchedulerPage>()->ScheduledItemsRadio()->setChecked(true);

    ASSERT_TRUE(Save(OptionsPageScheduler)) << "the times are not looked at";
    EXPECT_EQ(dialog->m_settings.SchedulerOn, 0);
    EXPECT_EQ(dialog->m_settings.SchedulerAutoTurnOn, 1);
    EXPECT_EQ(dialog->m_settings.ScheduleAllItems, 1);
    EXPECT_EQ(dialog->m_settings.SchedulerStopAction, 9);
    EXPECT_EQ(dialog->m_settings.SchedulerStopTime, At(2024, 3, 5, 10, 0));
}

TEST_F(DownloadOptionPagesTest, SpeedMeterFixedScaleIsCheckedOnlyWhenChosen)
{
    settings.SpeedMeterFixedMax = 0;
    settings.SpeedMeterMax = 104857600;
    Open(OptionsPageSpeedMeter);
    const CSpeedMeterPage* page = Page<CSpeedMeterPage>();
    const QWidget* const fixedMax[] = {page->MaxEdit(), page->MaxUpDown(), page->UnitLabel()};
    // 104857600 bytes is shown as 100 megabytes even while the fixed scale is off.
    EXPECT_EQ(Text(Page<CSpeedMeterPage>()->MaxEdit()), QStringLiteral("100"));
    for (const QWidget* control : fixedMax)
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // An out-of-range number is typed while the scale is automatic.
    SetText(Page<CSpeedMeterPage>()->MaxEdit(), QStringLiteral("0"));
    ASSERT_TRUE(Save(OptionsPageSpeedMeter)) << "automatic ignores the number";
    EXPECT_EQ(dialog->m_settings.SpeedMeterMax, 104857600);

    // Choosing the fixed scale enables its controls, and the typed 0 is now checked on save.
    Page<CSpeedMeterPage>()->FixedRadio()->click();
    for (const QWidget* control : fixedMax)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_FALSE(Save(OptionsPageSpeedMeter));
    EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("请输入一个介于 1 和 1024 之间的值")});
    EXPECT_EQ(dialog->m_settings.SpeedMeterFixedMax, 0) << "neither is stored";

    SetText(Page<CSpeedMeterPage>()->MaxEdit(), QStringLiteral("1023"));
    auto* edit = Page<CSpeedMeterPage>()->MaxEdit();
    // Two steps up from 1023 stop at 1024, the top of the range.
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), QStringLiteral("1024"));
    ASSERT_TRUE(Save(OptionsPageSpeedMeter));
    EXPECT_EQ(dialog->m_settings.SpeedMeterFixedMax, 1);
    // 1024 megabytes is stored as 1073741824 bytes, with the fixed flag now 1.
    EXPECT_EQ(dialog->m_settings.SpeedMeterMax, 1073741824);
}
