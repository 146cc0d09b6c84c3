// Names longer than a file system takes are saved shortened, with their
// extension, from the URL and from Content-Disposition alike.
#include "RunFixture.h"

namespace {

using Request = FaultServer::Request;

// Saved names are checked against this limit in UTF-8 bytes, so each Chinese character below
// counts as three.
constexpr qsizetype kMaxNameBytes = 255;

} // namespace

using LongNameTest = RunFixture;

TEST_F(LongNameTest, LongNamesKeepTheirExtension)
{
    const QByteArray body = pattern(1 << 20);
    // 250 one-byte letters plus ".bin" make 254 bytes, and 80 three-byte characters plus ".zip"
    // make 244 bytes.
    const QString latin = QString(250, u'a') + u".bin"_qs;   // 254 bytes
    const QString chinese = QString(80, u'文') + u".zip"_qs; // 244 bytes
    struct Case
    {
        const char* name;
        QString path;
        QByteArray disposition;
        QString saved;
    };
    // The expected names keep the extension and cut the stem: 226 + 4 = 230 bytes for the Latin
    // case and 75 × 3 + 4 = 229 bytes for the Chinese cases. The third case's URL has no file name
    // in its path, so the name has to come from the header.
    const Case cases[] = {
        {"Latin name in the URL", u'/' + latin, {}, QString(226, u'a') + u".bin"_qs},
        {"Chinese name in the URL", u'/' + chinese, {}, QString(75, u'文') + u".zip"_qs},
        {"Chinese name in Content-Disposition", u"/get?id=7"_qs,
         "Content-Disposition: attachment; filename=\"" + chinese.toUtf8() + "\"\r\n", QString(75, u'文') + u".zip"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the folder first lets the check of the folder's entries see only this case's
        // file.
        QDir(folder()).removeRecursively();
        // The answer is built by rangedAnswer from the same 1 MiB body, with the case's
        // Content-Disposition header, which is empty for the URL cases.
        FaultServer server([&](const Request& request) { return rangedAnswer(request, body, c.disposition); });
        const auto item = makeItem(server.url(c.path));
        CHttpDownloader& download = *item->m_pDownloader;

        ASSERT_EQ(runToEnd(*item), Completed) << download.GetError().GetText().toStdString();
        const QString saved = QFileInfo(download.GetLocalFileName()).fileName();
        EXPECT_EQ(saved, c.saved);
        EXPECT_LE(saved.toUtf8().size(), kMaxNameBytes);
        EXPECT_EQ(folderEntries(), QStringList{saved});
        // The whole body must arrive intact under the shortened name.
        EXPECT_TRUE(readFile(download.GetLocalFileName()) == body);
    }
}
