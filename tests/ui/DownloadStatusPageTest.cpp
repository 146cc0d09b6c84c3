/*
 * Exercises the download properties dialog, mostly its status page, against a live CHttpDownloader
 * owned by the fixture's CDownloadItem. Each test first shapes the downloader's state, size and
 * sections through DownloadBuilder and SetSections, then opens the dialog with Open(). It then
 * changes the download and calls Refresh() so the dialog re-reads the item before labels, table
 * cells, colours or buttons are checked. Open() must come before Dialog(), Status(), Cell(),
 * Rows() or Refresh(), because they all reach the dialog through the item. The free helpers paint
 * a standalone CSectionBar from hand-built figures and sample its middle row, and the last tests
 * cover the general, authorization and connection tabs and a list-file round trip.
 */
#include "UiFixture.h"

#include "dialogs/DownloadAuthorizationPage.h"
#include "dialogs/DownloadConnectionPage.h"
#include "dialogs/DownloadMorePage.h"
#include "dialogs/DownloadStatusPage.h"
#include "dialogs/ElidedLabel.h"
#include "dialogs/FixedDownloadDialog.h"
#include "dialogs/FixedDownloadGeneralPage.h"
#include "dialogs/SectionBar.h"
#include "dialogs/TabSheet.h"
#include "engine/DownloadStub.h"
#include "engine/HttpDownloader.h"
#include "mainframe/core/DownloadItem.h"
#include "mainframe/core/DownloadListFile.h"
#include "platform/BinaryReader.h"
#include "platform/BinaryWriter.h"
#include "support/DownloadBuilder.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

namespace {

// One mebibyte, 1048576 bytes, which the page prints as 1.00 MB.
constexpr uint64_t kMiB = 1024 * 1024;

// One section as a test wants it; SetSections copies each field into a fresh CSection. The
// expected figures below count a section's received bytes as next minus first, so {0, kMiB - 1,
// kMiB / 2} has 512 KB received.
struct SectionSpec
{
    uint64_t first;
    uint64_t last;
    uint64_t next; // RangeStart
    bool working = false;
    bool failed = false;
    // Last transfer status; for a working section it picks which status text the section table
    // shows.
    int32_t status = Unspecified;
    uint32_t rate = 0;
    // Copied to m_bIsUnknownLength; on a paused download such a section shows <n/a> for its size
    // and share.
    bool openEnded = false;
};

class DownloadStatusPageTest : public UiFixture
{
protected:
    // The downloader gets the fixture's item as its owner and the test root as its folder; the
    // general tab expects that root back once the folder is locked.
    DownloadStatusPageTest()
    {
        item.m_pDownloader = new CHttpDownloader(u"http://h/file.bin", TestEnvironment::root(), &item);
    }
    // The dialog refers to item, so it is torn down here before item itself goes.
    ~DownloadStatusPageTest() override { item.DestroyDialog(); }

    CHttpDownloader& Download() { return *item.m_pDownloader; }

    // Replaces every section of the download: the old ones are deleted, then one CSection per spec
    // is appended in list order with m_nIndex counting from 0, so table row n is spec n.
    void SetSections(std::initializer_list<SectionSpec> specs)
    {
        Download().DeleteSections();
        int index = 0;
        for (const SectionSpec& spec : specs) {
            auto section = std::make_unique<CSection>();
            section->m_nIndex = index++;
            section->m_nRangeStartInitial = spec.first;
            section->m_nRangeEnd = spec.last;
            section->m_nRangeStart = spec.next;
            section->m_bIsWorking = spec.working ? 1 : 0;
            section->m_bIsFailed = spec.failed ? 1 : 0;
            section->m_nLastStatus = spec.status;
            section->m_nTransferRate = spec.rate;
            section->m_bIsUnknownLength = spec.openEnded ? 1 : 0;
            Download().AppendSection(std::move(section));
        }
    }

    // Sets the size and marks it as known; the percentages below are taken against it.
    void SetSize(uint64_t size)
    {
        DownloadBuilder(Download()).SetKnownSize(size);
    }

    // The properties dialog on the download, its status tab shown.
    CFixedDownloadDialog& Open()
    {
        // SetDialog hands the dialog to the item so that Dialog() finds it again and
        // item.DestroyDialog() closes it; Create() builds the pages before show().
        auto* dialog = new CFixedDownloadDialog(&item, nullptr, nullptr);
        item.SetDialog(dialog);
        dialog->Create();
        dialog->show();
        return *dialog;
    }

    // Needs a dialog opened with Open(), since the cast gives null when the item has none.
    CFixedDownloadDialog& Dialog() { return *qobject_cast<CFixedDownloadDialog*>(item.Dialog()); }
    CDownloadStatusPage& Status() { return *Dialog().m_pStatusPage; }
    static QString Text(const QLabel* label) { return label->text(); }
    static QColor TextColor(const QLabel* label) { return label->palette().color(QPalette::WindowText); }
    QString Cell(int row, int column)
    {
        // Reads through the section table's model, so the text is the display role the view draws.
        const QAbstractItemModel* model = Status().SectionView()->model();
        return model->index(row, column).data().toString();
    }
    int Rows() { return Status().SectionView()->model()->rowCount(); }
    // Re-reads the item into the open dialog; the tests call it after each change to the download.
    void Refresh() { Dialog().RefreshFromItem(); }

    CDownloadItem item;
};

// Paints a parentless bar at the given width and 20 pixels high, and returns what grab() renders.
QImage Paint(CSectionBar::Figures figures, int width)
{
    CSectionBar bar(nullptr);
    bar.resize(width, 20);
    bar.SetFigures(std::move(figures));
    return bar.grab().toImage();
}

// Samples the vertical middle, clear of the bar's frame.
QColor At(const QImage& image, int x)
{
    return image.pixelColor(x, image.height() / 2);
}

// Builds a section snapshot with the same first, last and next meaning as SectionSpec, for feeding
// CSectionBar directly.
SectionSnapshot Snapshot(uint64_t first, uint64_t last, uint64_t next, bool working, bool failed = false)
{
    SectionSnapshot section;
    section.m_nRangeStartInitial = first;
    section.m_nRangeEnd = last;
    section.m_nRangeStart = next;
    section.m_bIsWorking = working;
    section.m_bIsFailed = failed;
    return section;
}

} // namespace

TEST_F(DownloadStatusPageTest, ProgressRateAndTimesFollowTheDownload)
{
    // Before preparing, the downloaded, elapsed and error labels show placeholders.
    DownloadBuilder(Download()).SetState(NeedToPrepare);
    Open();
    EXPECT_EQ(Text(Status().DownloadedLabel()), QStringLiteral("-"));
    EXPECT_EQ(Text(Status().ElapsedLabel()), QStringLiteral("--:--:--"));
    EXPECT_EQ(Text(Status().ErrorLabel()), QStringLiteral("-"));

    DownloadBuilder(Download()).SetState(Transferring);
    SetSize(kMiB);
    // Both sections are working. The first has 512 KB of its 1 MB range and the second none, which
    // is 50.0% of 1.00 MB. The rate is their sum, 1024 + 512 = 1536 B/s, shown as 1.50 KB/s.
    SetSections({{0, kMiB - 1, kMiB / 2, true, false, Recieving, 1024}, {kMiB, kMiB, kMiB, true, false, Recieving, 512}});
    Refresh();
    EXPECT_EQ(Text(Status().DownloadedLabel()), QStringLiteral("512.00 KB 从 1.00 MB, (50.0%)"));
    EXPECT_EQ(Text(Status().RateLabel()), QStringLiteral("1.50 KB/s"));

    SetSize(3000000);
    // This is 1000000 of 3000000 bytes: 1000000 / 1024 = 976.56 KB, 3000000 / 1048576 = 2.86 MB,
    // and a third is 33.3%.
    SetSections({{0, 2999999, 1000000}});
    Refresh();
    EXPECT_EQ(Text(Status().DownloadedLabel()), QStringLiteral("976.56 KB 从 2.86 MB, (33.3%)"));

    SetSize(1000);
    // Neither section has received anything, so 1000 bytes remain at 300 + 200 = 500 B/s, which is
    // two seconds.
    SetSections({{0, 499, 0, true, false, Recieving, 300}, {500, 999, 500, true, false, Recieving, 200}});
    Refresh();
    EXPECT_EQ(Text(Status().RemainingLabel()), QStringLiteral("0:00:02"));

    // The time is 90061 seconds in 100-nanosecond ticks plus just under one second more. 90061 s
    // is 25 h 1 min 1 s, and the fraction does not round up to 25:01:02. Pausing also blanks the
    // rate and the remaining time.
    DownloadBuilder(Download()).SetState(Paused).SetWholeDownloadTime(90061ull * 10000000ull + 9999999);
    Refresh();
    EXPECT_EQ(Text(Status().ElapsedLabel()), QStringLiteral("25:01:01"));
    EXPECT_EQ(Text(Status().RateLabel()), QStringLiteral("-"));
    EXPECT_EQ(Text(Status().RemainingLabel()), QStringLiteral("--:--:--"));

    // A finished download whose size the server never told shows what it received.
    for (const int32_t state : {Transferred, Completed}) {
        DownloadBuilder(Download()).SetState(state).SetGotFileSize(0).SetFileSize(0);
        // With the size unknown and zero, one open-ended section 300000 bytes in gives a label of
        // just the received amount, with no total or share.
        SetSections({{0, 0, 300000, false, false, Unspecified, 0, true}});
        Refresh();
        EXPECT_EQ(Text(Status().DownloadedLabel()), QStringLiteral("292.96 KB"));
    }
}

TEST_F(DownloadStatusPageTest, StateResumeSupportAndErrorKeepTheirRules)
{
    DownloadBuilder(Download()).SetState(Completed);
    Open();
    // These are the same state colours the downloads list uses in its status column for Completed
    // and TransferringFailed.
    EXPECT_EQ(TextColor(Status().StateLabel()), QColor(67, 145, 35));
    DownloadBuilder(Download()).SetState(TransferringFailed);
    Refresh();
    EXPECT_EQ(TextColor(Status().StateLabel()), QColor(209, 16, 16));
    EXPECT_EQ(Text(Status().ResumeLabel()), QStringLiteral("否")); // decided at the first refresh once prepared

    // The resume text is decided when the page first refreshes a prepared download, so the dialog
    // is closed and reopened on a prepared, range-accepting download to get a fresh decision.
    item.DestroyDialog();
    DownloadBuilder(Download()).SetState(Prepared).SetAcceptRanges(1);
    SetSize(100);
    Open();
    EXPECT_EQ(Text(Status().ResumeLabel()), QStringLiteral("是"));
    EXPECT_EQ(TextColor(Status().ResumeLabel()), QColor(67, 145, 35));
    // Accept-ranges is switched off after that: the text stays as first decided and only its
    // colour follows the current value.
    DownloadBuilder(Download()).SetAcceptRanges(0);
    Refresh();
    EXPECT_EQ(Text(Status().ResumeLabel()), QStringLiteral("是"));
    EXPECT_EQ(TextColor(Status().ResumeLabel()), QColor(209, 16, 16));

    // The error text is the message for the text id followed by the detail, so only its start is
    // checked; clearing the error brings back the placeholder.
    DownloadBuilder(Download()).Error().SetError(TextId::TransferFailed, u"detail");
    Refresh();
    const QString error = Text(Status().ErrorLabel());
    EXPECT_TRUE(error.startsWith(QStringLiteral("传输失败。"))) << error.toStdString();
    DownloadBuilder(Download()).Error().Clear();
    Refresh();
    EXPECT_EQ(Text(Status().ErrorLabel()), QStringLiteral("-"));
}

TEST_F(DownloadStatusPageTest, TheSectionTableShowsEachSectionsFigures)
{
    // 1310720 bytes is 1.25 MiB, so eight such sections span the 10 MiB file.
    const uint64_t part = 1310720;
    DownloadBuilder(Download()).SetState(Transferring);
    SetSize(10 * kMiB);
    SetSections({{0, part - 1, part, false},
                 {part, 2 * part - 1, part + 655360, true, false, Recieving, 2048},
                 {2 * part, 3 * part - 1, 3 * part - 131, true, false, LimitingSpeed},
                 {3 * part, 4 * part - 1, 3 * part, true, false, WaitingForNextAttempt},
                 {4 * part, 5 * part - 1, 4 * part, true, false, Unspecified},
                 {5 * part, 6 * part - 1, 5 * part, false, false},
                 {6 * part, 7 * part - 1, 6 * part, false, true},
                 {7 * part, 8 * part - 1, 7 * part, false}});
    Open();
    ASSERT_EQ(Rows(), 8);
    // In row 1 the index column counts from 1 and the range is 1.25 MB. The 655360 bytes received
    // are 50.0% of it and 640 KB, and 2048 B/s shows as 2 KB/s; whole units drop the decimals
    // here, unlike the status labels.
    EXPECT_EQ(QStringList({Cell(1, 0), Cell(1, 1), Cell(1, 2), Cell(1, 3), Cell(1, 4)}),
              QStringList({"2", "1.25 MB", "50.0%", "640 KB", "2 KB/s"}));
    // This section is 131 bytes short of its end, 99.99% of its range, and still shows 99.9%, not
    // 100.0%.
    EXPECT_EQ(Cell(2, 2), QStringLiteral("99.9%"));
    // By row the sections are: finished, two working ones whose statuses share a text, waiting for
    // the next attempt, working with an unspecified status, two idle sections around a failed one,
    // and one more idle.
    const char* const statuses[] = {"已完成", "正在回收中...", "正在回收中...", "失败；正在等待下一次尝试...",
                                    "?",      "正在等待...",   "已失败",        "正在等待..."};
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(Cell(row, 6), QString::fromUtf8(statuses[row])) << row;
    // A section that is not working shows an empty rate, not 0.
    EXPECT_EQ(Cell(5, 4), QString());

    DownloadBuilder(Download()).SetState(Paused);
    SetSections({{0, 0, 10, false, false, Unspecified, 0, true}});
    Refresh();
    ASSERT_EQ(Rows(), 1);
    // An open-ended section on a paused download shows <n/a> for size and share, and the stopped
    // text as its status.
    EXPECT_EQ(Cell(0, 1), QStringLiteral("<n/a>"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("<n/a>"));
    EXPECT_EQ(Cell(0, 6), QStringLiteral("已停止"));
}

TEST_F(DownloadStatusPageTest, SectionColumnsAndTheErrorLineFitTheWidthTheyHave)
{
    // The widest figures: a whole section, sizes of four digits and a status of many words.
    constexpr uint64_t kSection = 1023 * kMiB;
    DownloadBuilder(Download()).SetState(Transferring);
    SetSize(2 * kSection);
    SetSections({{0, kSection - 1, kSection, true, false, WaitingForNextAttempt, 1023 * 1024},
                 {kSection, 2 * kSection - 1, kSection + kSection / 3, false}});
    // A 400-character detail makes the error longer than any width the label gets, so it must be
    // elided.
    DownloadBuilder(Download()).Error().SetError(TextId::TransferFailed, QString(400, u'x'));
    CFixedDownloadDialog& dialog = Open();
    // Lets the layout settle so column widths and the label's rect are final before they are
    // measured.
    QCoreApplication::processEvents();
    QTreeView* list = dialog.m_pStatusPage->SectionView();
    auto* error = dialog.m_pStatusPage->ErrorLabel();
    // Checks three things. Each column must be at least its size hint and lie inside the viewport.
    // No cell's size hint may be wider than its column. The error label must hold exactly Qt's
    // right-elided form of the full error at its contents width.
    const auto expectAllShown = [&](const char* when) {
        const QHeaderView* header = list->header();
        for (int column = 0; column < header->count(); ++column) {
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << when << " column " << column;
            EXPECT_GE(header->sectionViewportPosition(column), 0) << when << " column " << column;
            EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), list->viewport()->width())
                << when << " column " << column;
        }
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            for (int column = 0; column < header->count(); ++column) {
                const QModelIndex cell = list->model()->index(row, column);
                EXPECT_LE(list->sizeHintForIndex(cell).width(), list->columnWidth(column))
                    << when << ": " << cell.data().toString().toStdString() << " is cut";
            }
        }
        const QString full = Download().GetError().GetText();
        EXPECT_NE(error->text(), full) << when;
        EXPECT_EQ(error->text(), error->fontMetrics().elidedText(full, Qt::ElideRight, error->contentsRect().width()))
            << when;
    };
    expectAllShown("at the opening size");
    const int statusWidth = list->columnWidth(6);
    const QString opened = error->text();

    // Some of the extra 200 pixels go to the status column, and the elided error shows more
    // characters than before.
    dialog.resize(dialog.width() + 200, dialog.height());
    QCoreApplication::processEvents();
    expectAllShown("widened");
    EXPECT_GT(list->columnWidth(6), statusWidth);
    EXPECT_GT(error->text().size(), opened.size());
}

TEST(SectionBar, SectionsAreDrawnAtTheirPlaceInTheFileInTheirColours)
{
    CSectionBar::Figures figures;
    figures.state = Transferring;
    figures.fileSize = 1000;
    // In a 1000-byte file drawn 200 pixels wide, the first section is fully received and idle; the
    // second is working and received up to byte 750.
    figures.sections = {Snapshot(0, 499, 500, false), Snapshot(500, 999, 750, true)};
    const QImage image = Paint(figures, 200);
    // x 0 is the frame and x 50 lies in the finished first half. x 120 lies in the second
    // section's received part, while x 149 and 170 lie past byte 750 and stay unfilled.
    EXPECT_EQ(At(image, 0), QColor(127, 127, 127));
    EXPECT_EQ(At(image, 50), QColor(6, 176, 37));
    EXPECT_EQ(At(image, 120), QColor(0, 162, 232));
    EXPECT_EQ(At(image, 149), QColor(Qt::white));
    EXPECT_EQ(At(image, 170), QColor(Qt::white));

    figures.sections[1].m_bIsWorking = false;
    figures.sections[1].m_bIsFailed = true;
    // The received part of a section that is not working is drawn in one colour when it failed and
    // in another otherwise.
    EXPECT_EQ(At(Paint(figures, 200), 120), QColor(218, 38, 38));
    figures.sections[1].m_bIsFailed = false;
    EXPECT_EQ(At(Paint(figures, 200), 120), QColor(255, 201, 14));

    // Narrower than a pixel: nothing; a body longer than announced stops at the edge.
    figures.sections = {Snapshot(0, 999, 4, true)};
    // 4 bytes of 1000 on a 200-pixel bar is 0.8 of a pixel, so x 1 stays white.
    EXPECT_EQ(At(Paint(figures, 200), 1), QColor(Qt::white));
    figures.sections = {Snapshot(0, 999, 5000, true)};
    const QImage overlong = Paint(figures, 200);
    EXPECT_EQ(At(overlong, 199), QColor(0, 162, 232));

    // With a file size of zero no section can be placed, and no working fill appears along the
    // bar.
    figures.fileSize = 0;
    const QImage unknown = Paint(figures, 200);
    for (int x = 1; x < 199; x += 7)
        EXPECT_NE(At(unknown, x), QColor(0, 162, 232)) << x;
}

// The allocated part is its exact share of the inner width (the bar less its
// one-pixel frame), narrow and odd widths too.
TEST(SectionBar, AllocationFillsItsShareOfFileAndStubOfTheWholeWidth)
{
    constexpr uint64_t kFileSize = 100000;
    const QColor allocated(195, 195, 195);
    struct Row
    {
        int width;
        uint64_t allocatedBytes;
        int filled; // pixels from the inner left edge
    };
    // The inner width is the width less 2: 50 gives 48, 99 gives 97 and 299 gives 297. The whole
    // file plus stub fills all of it, and the half case rounds down, so 97 inner pixels give 48
    // and 297 give 148.
    const Row rows[] = {
        {50, kFileSize + DownloadStub::kSize, 48},        {50, (kFileSize + DownloadStub::kSize) / 2, 24},
        {99, kFileSize + DownloadStub::kSize, 97},        {99, (kFileSize + DownloadStub::kSize) / 2, 48},
        {299, kFileSize + DownloadStub::kSize, 297},      {299, (kFileSize + DownloadStub::kSize) / 2, 148},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " px, " << row.allocatedBytes << " bytes");
        CSectionBar::Figures figures;
        figures.state = FileAllocating;
        figures.fileSize = kFileSize;
        figures.allocated = row.allocatedBytes;
        figures.allocationShown = true;
        const QImage image = Paint(figures, row.width);
        // filled counts from x 1, so x filled is the last allocated pixel and x filled + 1 the
        // first that is not.
        EXPECT_EQ(image.pixelColor(1, 1), allocated);
        EXPECT_EQ(image.pixelColor(row.filled, 1), allocated);
        EXPECT_NE(image.pixelColor(row.filled + 1, 1), allocated);
    }

    CSectionBar::Figures unknown;
    unknown.state = FileAllocating;
    unknown.fileSize = kFileSize;
    unknown.allocated = kFileSize;
    // With allocationShown left unset, the bar shows no allocated share even though the allocation
    // equals the file size.
    EXPECT_EQ(Paint(unknown, 202).pixelColor(50, 1), QColor(Qt::white)) << "not resumable: no share shown";
}

// A finished download read back from the list at the next start has no
// sections (its stub went when it finished): its page still shows it finished,
// one whole-file section and a full bar, and offers no start that would do
// nothing. A size never told gives a full bar as well.
TEST_F(DownloadStatusPageTest, AFinishedDownloadAfterARestartShowsAFullBarAndNoStart)
{
    const QColor complete(6, 176, 37);
    for (const uint64_t size : {uint64_t(300000), uint64_t(0)}) {
        SCOPED_TRACE(size);
        // There are two cases: a known size of 300000, and a size never told, 0.
        DownloadBuilder(Download()).SetGotFileSize(size != 0).SetFileSize(size).SetState(Completed);
        BinaryWriter writer;
        // The item is written as the list file would write it and read back from memory, the way a
        // download returns at the next start; the reloaded copy has no sections.
        CDownloadListFile::WriteRecord(writer, item);
        QBuffer buffer;
        buffer.setData(writer.data());
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        BinaryReader reader(&buffer);
        const std::unique_ptr<CDownloadItem> loaded = CDownloadListFile::ReadRecord(reader);
        ASSERT_EQ(loaded->m_pDownloader->GetState(), Completed);
        ASSERT_EQ(loaded->m_pDownloader->GetSectionCount(), 0);

        auto* dialog = new CFixedDownloadDialog(loaded.get(), nullptr, nullptr);
        loaded->SetDialog(dialog);
        dialog->Create();
        dialog->show();
        QCoreApplication::processEvents();
        const auto* sections = dialog->m_pStatusPage->findChild<QTreeView*>();
        // The page still shows one whole-file row: 100.0% with a known size, <n/a> without.
        ASSERT_EQ(sections->model()->rowCount(), 1);
        EXPECT_EQ(sections->model()->index(0, 2).data().toString(),
                  size ? QStringLiteral("100.0%") : QStringLiteral("<n/a>"));
        EXPECT_EQ(sections->model()->index(0, 6).data().toString(), QStringLiteral("已完成"));
        auto* bar = dialog->m_pStatusPage->findChild<CSectionBar*>();
        const QImage image = bar->grab().toImage();
        // Every pixel along the middle row from x 1 to width less 2 must be the complete colour.
        for (int x = 1; x < image.width() - 1; ++x)
            ASSERT_EQ(image.pixelColor(x, image.height() / 2), complete) << "at " << x << " of " << image.width();
        // A finished download offers neither start nor pause.
        EXPECT_FALSE(dialog->StartButton()->isEnabled());
        EXPECT_FALSE(dialog->PauseButton()->isEnabled());
        // The reloaded item owns this dialog, so the dialog is closed before the item goes out of
        // scope.
        loaded->DestroyDialog();
    }
}

TEST_F(DownloadStatusPageTest, TheGeneralTabLocksTheFolderOnceTheDownloadIsPrepared)
{
    CFixedDownloadDialog& dialog = Open();
    dialog.Tabs()->setCurrentIndex(1);
    CFixedDownloadGeneralPage* page = dialog.m_pFixedGeneralPage;
    auto* folder = page->LocationBox();
    EXPECT_TRUE(folder->isEnabled());
    EXPECT_EQ(page->UrlEdit()->text(), QStringLiteral("http://h/file.bin"));

    // Once the download is prepared, the URL and file name fields follow the downloader. The
    // folder drops the typed "/typed" and goes back to the download's own folder, and it locks
    // along with its browse button.
    DownloadBuilder(Download()).SetState(Prepared);
    Download().SetDownloadUrl(QStringLiteral("http://h/real.bin"));
    Download().SetFileTitle(QStringLiteral("real.bin"));
    folder->setEditText(QStringLiteral("/typed"));
    Refresh();
    EXPECT_EQ(page->DownloadUrlEdit()->text(), QStringLiteral("http://h/real.bin"));
    EXPECT_EQ(page->FileNameEdit()->text(), QStringLiteral("real.bin"));
    EXPECT_EQ(folder->currentText(), TestEnvironment::root());
    EXPECT_FALSE(folder->isEnabled());
    EXPECT_FALSE(page->BrowseButton()->isEnabled());

    // Going back to NeedToPrepare does not unlock it.
    DownloadBuilder(Download()).SetState(NeedToPrepare);
    Refresh();
    EXPECT_FALSE(folder->isEnabled());
}

TEST_F(DownloadStatusPageTest, RequestOptionsComeFromTheDownloadAndGoBackWithOk)
{
    Download().SetAuthorization(true, QStringLiteral("u"), QStringLiteral("p"));
    Download().SetAccessType(7);
    Download().SetReferer(QStringLiteral("ftp://x")); // never checked unless its tab was opened
    CFixedDownloadDialog& dialog = Open();
    dialog.Tabs()->setCurrentIndex(2);
    auto* use = dialog.m_pAuthorizationPage->UseCheck();
    EXPECT_TRUE(use->isChecked());
    EXPECT_EQ(dialog.m_pAuthorizationPage->UserEdit()->text(), QStringLiteral("u"));
    // Filling the page from the download does not count as a change.
    EXPECT_FALSE(dialog.m_pAuthorizationPage->m_bChanged);
    // Unchecking authorization disables the user field at once.
    use->click();
    EXPECT_FALSE(dialog.m_pAuthorizationPage->UserEdit()->isEnabled());
    dialog.Tabs()->setCurrentIndex(3);
    // Access type 7 matches none of the three buttons, so none is checked.
    for (const int32_t type : {Preconfig, Direct, Proxy})
        EXPECT_FALSE(dialog.m_pConnectionPage->ButtonOf(type)->isChecked()) << type;
    dialog.OkButton()->click();

    EXPECT_TRUE(dialog.IsClosed());
    // OK closes the dialog without raising any prompt through the fixture.
    EXPECT_TRUE(prompts.boxes.isEmpty());
    // The saved options switch authorization off but keep the user name and password. The
    // untouched connection page leaves access type 7 as it was, and the referer goes back
    // unchanged.
    EXPECT_FALSE(dialog.m_pAuthorizationPage->m_bUseAuthorization);
    EXPECT_EQ(Download().GetRequestOptions().useAuthorization, 0);
    EXPECT_EQ(Download().GetRequestOptions().userName, QStringLiteral("u"));
    EXPECT_EQ(Download().GetRequestOptions().password, QStringLiteral("p"));
    EXPECT_EQ(Download().GetAccessType(), 7);
    EXPECT_EQ(Download().GetRequestOptions().referer, QStringLiteral("ftp://x"));
}

TEST_F(DownloadStatusPageTest, EachAccessTypeChecksItsButton)
{
    for (const int32_t type : {Preconfig, Direct, Proxy}) {
        // Each pass closes the previous dialog so the next Open() starts from the new access type.
        item.DestroyDialog();
        Download().SetAccessType(type);
        CFixedDownloadDialog& next = Open();
        next.Tabs()->setCurrentIndex(3);
        EXPECT_TRUE(next.m_pConnectionPage->ButtonOf(type)->isChecked()) << type;
        // Clicking another button marks the page changed, and SaveData then stores the new type in
        // the page.
        next.m_pConnectionPage->ButtonOf(Direct)->click();
        EXPECT_TRUE(next.m_pConnectionPage->m_bChanged);
        next.m_pConnectionPage->SaveData();
        EXPECT_EQ(next.m_pConnectionPage->m_nAccessType, Direct);
    }
}
