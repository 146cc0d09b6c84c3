/*
 * Checks that CQtPrompts turns Windows-style message box flags and task dialog specs into Qt boxes
 * with the expected title, buttons, default, icon, width and line wrapping, and maps each way of
 * closing them back to a Windows result code. Each test arms a zero-delay timer before calling the
 * blocking prompt. The timer's callback therefore runs inside the dialog's own modal loop, where
 * it finds the dialog through the active modal widget, inspects it and closes it. Without that
 * close the prompt call would not return. The file dialog tests switch native dialogs off so that
 * a QFileDialog widget can be reached from the loop, and they put the attribute back at the end.
 */
#include "app/gui/ModalLoops.h"
#include "app/gui/QtPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

// Runs `act` on the box once its loop runs.
void WhenOpen(const std::function<void(QMessageBox*)>& act)
{
    // A zero-delay single shot fires only once an event loop runs, which here is the modal loop
    // the prompt starts, so the box already exists by then.
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failed ASSERT returns from this lambda only, so act is then skipped.
        ASSERT_TRUE(box);
        act(box);
    });
}

// One row of the message box table: the Windows flags passed in, what the Qt box should show for
// them, how the test closes it, and the code MessageBox must return.
struct BoxCase
{
    unsigned flags;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::Icon icon;
    std::function<void(QMessageBox*)> act;
    // For a box closed without a button press, the table expects No for Yes/No, Cancel for
    // Yes/No/Cancel and Ok for a lone Ok.
    int result;
};

// The box must carry the button, since button() is used without a check.
void Press(QMessageBox* box, QMessageBox::StandardButton button)
{
    box->button(button)->click();
}

} // namespace

TEST(QtPrompts, MessageBoxesKeepTheWindowsButtonsDefaultsIconsAndResults)
{
    // The second row expects IDNO from Escape on a Yes/No box whose default is No.
    const auto escape = [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); };
    // Closes the box through CModalLoops rather than through a key or button of the box itself.
    const auto rejectAll = [](QMessageBox*) { CModalLoops::RejectAll(); };
    // Worked row: MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 gives Yes and No with the second, No,
    // as default and a Warning icon.
    const BoxCase cases[] = {
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::Question,
         [](QMessageBox* box) { Press(box, QMessageBox::Yes); }, IDYES},
        {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
         QMessageBox::Warning, escape, IDNO},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::Question,
         rejectAll, IDNO},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Cancel, QMessageBox::Question, rejectAll, IDCANCEL},
        {MB_OKCANCEL | MB_ICONERROR, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Critical,
         [](QMessageBox* box) { Press(box, QMessageBox::Ok); }, IDOK},
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Information, rejectAll, IDOK},
    };
    CQtPrompts prompts;
    for (const BoxCase& test : cases) {
        // Labels any failure with the flags of the case under test.
        SCOPED_TRACE(test.flags);
        bool loopCounted = false;
        WhenOpen([&](QMessageBox* box) {
            // Read inside the loop: CModalLoops must count the box as open while it is shown, and
            // no longer once MessageBox has returned.
            loopCounted = CModalLoops::IsOpen();
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Vandrel"));
            EXPECT_EQ(box->text(), QStringLiteral("text"));
            EXPECT_EQ(box->standardButtons(), test.buttons);
            // defaultButton() gives a button pointer, so standardButton() maps it back to the enum
            // for the comparison.
            EXPECT_EQ(box->standardButton(box->defaultButton()), test.defaultButton);
            EXPECT_EQ(box->icon(), test.icon);
            test.act(box);
        });
        // Blocks until act closes the box; the callback's by-reference capture of test stays valid
        // because it runs before this call returns.
        EXPECT_EQ(prompts.MessageBox(nullptr, QStringLiteral("text"), QStringLiteral("Vandrel"), test.flags), test.result);
        EXPECT_TRUE(loopCounted);
        EXPECT_FALSE(CModalLoops::IsOpen());
    }
}

// Short boxes of 136 to 146 pixels cut their title "Vandrel" to "V… el".
TEST(QtPrompts, ShortBoxesAreWideEnoughForTheirTitleBesideTheFramesIconAndButtons)
{
    // Measures the title in the font Qt keeps for the QMdiSubWindowTitleBar class, made bold.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    CQtPrompts prompts;
    // A short Latin title and a long CJK one must both fit.
    for (const QString& title : {QStringLiteral("Vandrel"), QStringLiteral("Vandrel 下载管理器的一个长标题")}) {
        SCOPED_TRACE(title.toStdString());
        // The title beside the frame's icon and three buttons, each a line wide.
        const int needed = metrics.horizontalAdvance(title) + 4 * metrics.height();
        int width = 0;
        WhenOpen([&width](QMessageBox* box) {
            width = box->width();
            Press(box, QMessageBox::Ok);
        });
        // The one-character text alone would make a narrow box, so only the title can set this
        // width.
        prompts.MessageBox(nullptr, QStringLiteral("好"), title, MB_OK);
        EXPECT_GE(width, needed);

        // TaskDialog also shows a QMessageBox and must widen it the same way.
        TaskDialogSpec spec;
        spec.title = title;
        spec.mainInstruction = QStringLiteral("好");
        WhenOpen([&width](QMessageBox* box) {
            width = box->width();
            Press(box, QMessageBox::Ok);
        });
        prompts.TaskDialog(spec);
        EXPECT_GE(width, needed);
    }
}

TEST(QtPrompts, TaskDialogsReturnTheCustomButtonAndTheCheckBox)
{
    TaskDialogSpec spec;
    spec.title = QStringLiteral("Vandrel");
    spec.mainInstruction = QStringLiteral("instruction");
    spec.content = QStringLiteral("content");
    // Close is the only common button, and custom button 1 is added beside it.
    spec.commonButtons = TDCBF_CLOSE_BUTTON;
    spec.customButtons = {{1, QStringLiteral("reset")}};
    spec.defaultButton = IDCLOSE;
    // With cancellation allowed, Escape closes through Close, which is also the escape button
    // checked below.
    spec.allowCancellation = true;
    spec.verificationText = QStringLiteral("ask no more");
    CQtPrompts prompts;

    WhenOpen([](QMessageBox* box) {
        EXPECT_EQ(box->informativeText(), QStringLiteral("content"));
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Close));
        EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Close));
        // The check box exists because verificationText is set, and ticking it must come back in
        // verificationChecked.
        box->checkBox()->setChecked(true);
        // Custom buttons carry no standard button value, so this one is found by its text.
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("reset"))
                button->click();
        }
    });
    const TaskDialogResult reset = prompts.TaskDialog(spec);
    // The custom button's own id comes back, not a standard ID value.
    EXPECT_EQ(reset.button, 1);
    EXPECT_TRUE(reset.verificationChecked);

    WhenOpen([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    // The same spec shown again; Escape reports the Close button's id.
    EXPECT_EQ(prompts.TaskDialog(spec).button, IDCLOSE);
}

// "自 2024年3月5日星期五 使用以来共计 1.50 KB": a wrapped line may end at a
// space or at the text's own line break, never inside "星期五".
TEST(QtPrompts, ATaskDialogsContentBreaksOnlyBetweenWords)
{
    TaskDialogSpec spec;
    // The text contains a real newline, which the label must keep as a line break.
    spec.content = QStringLiteral("自 2024年3月5日星期五 使用以来共计 1.50 KB\n重置-以后");
    CQtPrompts prompts;
    WhenOpen([](QMessageBox* box) {
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_TRUE(label);
        const QString text = label->text();
        QString shown = text;
        // Word joiners (U+2060) may be inserted to bar breaks inside words; removing them must
        // give back the content unchanged.
        shown.remove(QChar(0x2060));
        EXPECT_EQ(shown, QStringLiteral("自 2024年3月5日星期五 使用以来共计 1.50 KB\n重置-以后"));
        QStringList lines;
        // Lays the label's text out at every width from 1 to 400 pixels, so any width at which a
        // line would start inside a word fails.
        for (int width = 1; width <= 400; ++width) {
            QTextLayout layout(text, label->font());
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                const int start = line.textStart();
                // A line may start only at the text's start, after whitespace, or after a
                // QChar::LineSeparator; a newline counts as whitespace for isSpace().
                EXPECT_TRUE(start == 0 || text[start - 1].isSpace() || text[start - 1] == QChar::LineSeparator)
                    << "at " << width << " px a line starts with: " << text.mid(start).toStdString();
            }
            layout.endLayout();
        }
        // Rejecting lets TaskDialog return; its result is not checked here.
        box->reject();
    });
    prompts.TaskDialog(spec);
}

TEST(QtPrompts, AFileDialogOpensInTheFolderAskedFor)
{
    // Remembers whether native dialogs were in use so the attribute can be restored at the end.
    const bool nativeDialogs = !QApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
    // Forces Qt's own dialog so the timer can find and inspect a QFileDialog widget.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder must be honoured by both the open and the save dialog.
    for (const bool save : {false, true}) {
        FileDialogSpec spec;
        spec.save = save;
        // The filter uses bar-separated description and pattern pairs ending in two bars.
        spec.filter = QStringLiteral("List (*.vrl)|*.vrl||");
        spec.folder = folder.path();
        QString opened;
        QTimer::singleShot(0, [&opened] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            opened = dialog->directory().absolutePath();
            dialog->reject();
        });
        EXPECT_FALSE(CQtPrompts().FileDialog(spec).accepted);
        // Both sides are made absolute, so the same folder written another way still matches.
        EXPECT_EQ(opened, QDir(folder.path()).absolutePath()) << save;
    }
    // Sets the attribute back on only if it was on before the test.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs, !nativeDialogs);
}

// The list files' dialogs opened at 600 x 416 and cut their columns.
TEST(QtPrompts, AFileDialogShowsItsColumnsWholeAndKeepsTheSizeTheUserGaveIt)
{
    const bool nativeDialogs = !QApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // An empty file with a long name gives the listing a row whose cells can be measured.
    QFile list(folder.filePath(QStringLiteral("a-list-of-addresses-with-a-long-name.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.close();
    FileDialogSpec spec;
    // The created .txt file matches the first filter.
    spec.filter = QStringLiteral("Plain text file (*.txt)|*.txt|Vandrel downloads list (*.vrl)|*.vrl||");
    spec.folder = folder.path();

    QSize given;
    QTimer::singleShot(0, [&given] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto* view = dialog->findChild<QTreeView*>();
        ASSERT_TRUE(view);
        // Every cell after the name as wide as it asks to be, once the folder is listed.
        const auto columnsWhole = [view] {
            const QModelIndex root = view->rootIndex();
            // No rows yet means the folder is still being listed, so the wait goes on.
            if (view->model()->rowCount(root) == 0)
                return false;
            // Column 0, the name, may be cut; from column 1 on, each column must be at least as
            // wide as row 0's cell asks.
            for (int column = 1; column < view->header()->count(); ++column) {
                const QModelIndex cell = view->model()->index(0, column, root);
                if (view->columnWidth(column) < view->sizeHintForIndex(cell).width())
                    return false;
            }
            return true;
        };
        // qWaitFor keeps processing events until the check holds or its default timeout passes.
        EXPECT_TRUE(QTest::qWaitFor(columnsWhole));
        // Either the header fits in the viewport, or the dialog already spans the screen's whole
        // available width.
        EXPECT_TRUE(view->header()->length() <= view->viewport()->width()
                    || dialog->width() >= dialog->screen()->availableGeometry().width());
        // An odd size the dialog would not choose itself, so getting it back on reopening shows
        // the size was remembered.
        given = dialog->size() + QSize(37, 23);
        dialog->resize(given);
        dialog->reject();
    });
    EXPECT_FALSE(CQtPrompts().FileDialog(spec).accepted);

    QSize reopened;
    QTimer::singleShot(0, [&reopened] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        reopened = dialog->size();
        dialog->reject();
    });
    // A new CQtPrompts object, so the size has to outlive the object that opened the first dialog.
    EXPECT_FALSE(CQtPrompts().FileDialog(spec).accepted);
    EXPECT_EQ(reopened, given);
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs, !nativeDialogs);
}
