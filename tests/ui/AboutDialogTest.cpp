/*
 * Tests the about box and the terms-of-use box. The fixture registers a UrlSpy as the https
 * handler of QDesktopServices, so no link reaches the desktop and each URL handed over is
 * recorded. Modal boxes are driven by zero-delay timers queued before the call that enters their
 * event loop, so the timer's lambda runs inside exec() while the box is open. openTerms emits the
 * licence label's linkActivated and inspects whichever modal dialog becomes active; runAndClose
 * closes a box in a given way and returns exec's result.
 */
#include "UiFixture.h"

#include "dialogs/AboutDialog.h"
#include "dialogs/TermsOfUseDialog.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// Receives what the desktop would be asked to open.
class UrlSpy : public QObject
{
    Q_OBJECT
public:
    // Each URL handed to the handler, in order.
    QList<QUrl> opened;
public slots:
    // The slot's name has to match the "open" given to setUrlHandler.
    void open(const QUrl& url) { opened << url; }
};

class AboutDialogTest : public UiFixture
{
protected:
    AboutDialogTest() { QDesktopServices::setUrlHandler(QStringLiteral("https"), &spy, "open"); }
    // Unset on destruction, so a later test never calls into a destroyed spy.
    ~AboutDialogTest() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    // Found by object name; null when there is no such label.
    QLabel* label(const char* name) const { return about.findChild<QLabel*>(QLatin1String(name)); }

    // Activates the licence link and runs `inside` in the terms box that opens,
    // which is closed with Escape; false when no box opened.
    bool openTerms(const QString& href, const std::function<void(QDialog&)>& inside)
    {
        bool opened = false;
        // The timer is queued before the emit, so it runs inside the terms box's exec loop, where
        // the box is the active modal widget.
        QTimer::singleShot(0, &about, [&] {
            auto* terms = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // No modal widget, or the about box itself, means the link opened no new box.
            if (!terms || terms == &about)
                return;
            opened = true;
            inside(*terms);
            // Escape ends the terms box's exec, so control returns into the emit below.
            QTest::keyClick(terms, Qt::Key_Escape);
        });
        emit label(CAboutDialog::kLicenceName)->linkActivated(href);
        QCoreApplication::processEvents(); // the timer must not outlive a link that opened nothing
        return opened;
    }

    // Runs the box and closes it through `close`; the result.
    static int runAndClose(QDialog& dialog, const std::function<void(QDialog&)>& close)
    {
        // Parented to the dialog and run once exec's loop has started.
        QTimer::singleShot(0, &dialog, [&] { close(dialog); });
        return dialog.exec();
    }

    UrlSpy spy;
    CAboutDialog about{nullptr};
};

} // namespace

TEST_F(AboutDialogTest, ShowsTheNameAndVersion)
{
    // The title and product name are compared with the Chinese interface texts.
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于 Vandrel"));
    EXPECT_EQ(label(CAboutDialog::kProductName)->text(), QStringLiteral("Vandrel"));
    const QString version = label(CAboutDialog::kVersionName)->text();
    EXPECT_TRUE(version.endsWith(QStringLiteral("4.3.0"))) << version.toStdString();
    EXPECT_FALSE(label("logo")->pixmap().isNull());
}

TEST_F(AboutDialogTest, LicenceLinkOpensTheTermsBoxAgainAndAgain)
{
    QFile file(QStringLiteral(VANDREL_SOURCE_DIR "/resources/TermsOfUse.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString shipped = QString::fromUtf8(file.readAll());
    // Two rounds: the link has to open the box again after it was closed.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(openTerms(QLatin1String(CAboutDialog::kTermsHref), [&](QDialog& terms) {
            EXPECT_EQ(terms.windowTitle(), QStringLiteral("使用条款"));
            EXPECT_EQ(terms.parentWidget(), &about);
            auto* text = terms.findChild<QPlainTextEdit*>(QLatin1String(CTermsOfUseDialog::kTextName));
            ASSERT_NE(text, nullptr);
            EXPECT_TRUE(text->isReadOnly());
            // Without Tab focus, Tab moves between buttons and never into the text.
            EXPECT_FALSE(text->focusPolicy() & Qt::TabFocus);
            EXPECT_EQ(text->toPlainText(), shipped);
            EXPECT_TRUE(qobject_cast<QPushButton*>(terms.focusWidget())) << "focus on OK";
        })) << round;
    }
    // An unknown href opens no box and is not handed to the desktop either.
    EXPECT_FALSE(openTerms(QStringLiteral("#other"), [](QDialog&) {}));
    EXPECT_TRUE(spy.opened.isEmpty());
}

TEST_F(AboutDialogTest, ContactLinkOpensItsUrlOnce)
{
    emit label(CAboutDialog::kContactName)->linkActivated(QLatin1String(CAboutDialog::kContactUrl));
    // Only the contact URL is opened; the foreign href is ignored.
    emit label(CAboutDialog::kContactName)->linkActivated(QStringLiteral("https://elsewhere.example.org/"));
    EXPECT_EQ(spy.opened, QList<QUrl>{QUrl(QLatin1String(CAboutDialog::kContactUrl))});
}

TEST_F(AboutDialogTest, EscapeTheCloseBoxAndOkEndEitherBox)
{
    CTermsOfUseDialog terms(nullptr);
    // For either box, Escape and close() give Rejected, and a click on its first push button gives
    // Accepted.
    for (QDialog* dialog : {static_cast<QDialog*>(&about), static_cast<QDialog*>(&terms)}) {
        EXPECT_EQ(runAndClose(*dialog, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }), QDialog::Rejected);
        EXPECT_EQ(runAndClose(*dialog, [](QDialog& d) { d.close(); }), QDialog::Rejected);
        EXPECT_EQ(runAndClose(*dialog, [](QDialog& d) { d.findChild<QPushButton*>()->click(); }), QDialog::Accepted);
    }
}

#include "AboutDialogTest.moc"
