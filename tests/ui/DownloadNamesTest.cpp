/*
 * Checks, end to end, that a download fetched from a URL carrying its file name percent-escaped is
 * saved under the unescaped name and shown by it in the balloon, the list and the properties
 * dialog. Before each test the fixture starts a local nginx server and creates a main frame. The
 * test then adds one row driven by a real HTTP downloader, starts everything and waits for the
 * completion balloon. The fixture's destructor pauses all downloads and waits for the engine to
 * stop before it frees the frame.
 */
#include "UiFixture.h"

#include "app/VandrelCore.h"
#include "dialogs/FixedDownloadDialog.h"
#include "dialogs/FixedDownloadGeneralPage.h"
#include "dialogs/TabSheet.h"
#include "engine/HttpDownloader.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/core/DownloadItem.h"
#include "support/NginxServer.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QLineEdit>

namespace {

constexpr int kPropertiesGeneralTab = 1;
const QString kName = QStringLiteral("报告-2024年度.pdf");
// kName percent-escaped as it travels in the request path; the server stores the file under kName
// itself, so the download only finds it once the path is unescaped.
const QString kEscapedPath = QStringLiteral("/%E6%8A%A5%E5%91%8A-2024%E5%B9%B4%E5%BA%A6.pdf");

// A file whose URL carries its Chinese name escaped is shown by that name
// wherever the window names it, once the real engine has fetched it from nginx.
class DownloadNamesTest : public UiFixture
{
protected:
    DownloadNamesTest()
    {
        // A failed start is only recorded here; the test's first assertion reports it with the
        // server's error text.
        started = nginx.start();
        frame = new CMainFrame;
        frame->Create();
    }
    ~DownloadNamesTest() override
    {
        // Paused before the frame is deleted so no transfer outlives it; item stays null when the
        // test stops before creating its row, and the wait then ends at once.
        frame->Commands().Dispatch(ID_PAUSE_ALL);
        EXPECT_TRUE(WaitFor([this] { return !item || !item->m_pDownloader->IsRunning(); }));
        delete frame;
    }

    NginxServer nginx;
    bool started = false;
    CMainFrame* frame;
    CDownloadItem* item = nullptr;
};

} // namespace

TEST_F(DownloadNamesTest, DownloadsAreShownByTheirDecodedNames)
{
    ASSERT_TRUE(started) << nginx.errorText().toStdString();
    nginx.putFile(kName, QByteArray(4096, 'r'));
    // Per-file notice on, all-done notice off: with a single download, the all-done text would
    // otherwise take the place of the balloon that carries the name.
    SettingStore(AppCore().m_settings.NotifyComplete, 1);
    SettingStore(AppCore().m_settings.NotifyAllComplete, 0);
    const QString folder = TestEnvironment::root() + QStringLiteral("/dl");
    QDir().mkpath(folder);
    item = new CDownloadItem;
    item->m_pDownloader = new CHttpDownloader(nginx.url(kEscapedPath), folder, item);
    frame->List()->AddItem(item);

    ASSERT_TRUE(frame->Commands().Dispatch(ID_START_ALL));
    // The balloon doubles as the signal that the transfer has finished.
    ASSERT_TRUE(WaitFor([&] { return !notifier.balloons.isEmpty(); }));
    EXPECT_EQ(item->m_pDownloader->GetState(), Completed);
    EXPECT_TRUE(QFile::exists(folder + u'/' + kName));
    EXPECT_EQ(notifier.balloons, QStringList{QStringLiteral("下载已完成|") + kName});
    EXPECT_EQ(frame->View()->model()->index(0, CDownloadsView::ColumnFileName).data().toString(), kName);

    // The properties command acts on the selected row, so row 0 is selected first.
    frame->View()->selectionModel()->select(frame->View()->model()->index(0, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(frame->Commands().Dispatch(ID_DOWNLOAD_PROPERTIES));
    auto* dialog = qobject_cast<CFixedDownloadDialog*>(item->Dialog());
    ASSERT_TRUE(dialog);
    // Index 1 is the general page, which holds the file name edit.
    dialog->Tabs()->setCurrentIndex(kPropertiesGeneralTab);
    EXPECT_EQ(dialog->m_pFixedGeneralPage->FileNameEdit()->text(), kName);
    dialog->close();
}
