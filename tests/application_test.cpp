// The application object and the form base: start-up order, the main window and its loop.
#include "widgets/application.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

// Declared ahead of the class because FormCreate reads ProbeForm to see whether CreateForm has
// already set it.
class TProbeForm;
TProbeForm* ProbeForm = nullptr;
TProbeForm* SecondForm = nullptr;

class TProbeForm : public TForm {
public:
    TProbeForm() : TForm("Probe", 30, 40, 200, 100) {
        // First is added first but has the higher tab order, 1 against 0, so the focus checks can
        // tell tab order from order of creation.
        First = AddButton("First", 10, 10, 50, 20, "A", 1);
        Second = AddButton("Second", 10, 40, 50, 20, "B", 0);
        OnCreate = Bind(&TProbeForm::FormCreate);
    }

    void FormCreate(TObject* Sender) {
        sender = Sender;
        reference_when_created = ProbeForm;
        visible_when_created = isVisible();
        focus_when_created = focusWidget();
    }

    TButton* First;
    TButton* Second;
    // Each record starts at a value the test does not accept (null, or visible), so a creation
    // event that is never raised fails the checks too.
    TObject* sender = nullptr;
    TProbeForm* reference_when_created = nullptr;
    bool visible_when_created = true;
    QWidget* focus_when_created = nullptr;
};

TEST(Application, CreateFormBuildsBindsAndRaisesTheCreationEventBeforeShowing) {
    Application->Initialize();
    Application->CreateForm(ProbeForm);
    EXPECT_EQ(ProbeForm->sender, ProbeForm);
    EXPECT_EQ(ProbeForm->reference_when_created, ProbeForm);
    EXPECT_FALSE(ProbeForm->visible_when_created);
    EXPECT_EQ(ProbeForm->windowTitle(), "Probe");
    EXPECT_EQ(ProbeForm->size(), QSize(200, 100));
    EXPECT_EQ(ProbeForm->pos(), QPoint(30, 40));
    EXPECT_EQ(ProbeForm->layout(), nullptr);
    // The lower tab order goes first and has the focus when the window appears.
    EXPECT_EQ(ProbeForm->focus_when_created, ProbeForm->Second);
    EXPECT_EQ(ProbeForm->Second->nextInFocusChain(), ProbeForm->First);
    ProbeForm->resize(120, 70);
    TRect client = ProbeForm->ClientRect();
    // QRect takes a width and a height where TRect gives Right and Bottom; the two agree here
    // because Left and Top are expected to be 0.
    EXPECT_EQ((QRect(client.Left, client.Top, client.Right, client.Bottom)), QRect(0, 0, 120, 70));
    // This test never enters Run, so it deletes the form itself.
    delete ProbeForm;
    ProbeForm = nullptr;
}

TEST(Application, RunShowsTheFirstFormAndReturnsOnceItIsClosed) {
    Application->Initialize();
    Application->CreateForm(ProbeForm);
    Application->CreateForm(SecondForm);
    // QPointer turns null when its form is destroyed, so both can be checked after Run without
    // touching a deleted form.
    QPointer<TForm> first = ProbeForm, second = SecondForm;
    bool only_first_shown = false;
    // The timer fires only once Run's loop is turning. Visibility has to be sampled in there, as
    // both forms are gone when Run returns.
    QTimer::singleShot(0, [&] {
        only_first_shown = first->isVisible() && !second->isVisible();
        first->close();
    });
    Application->Run();
    EXPECT_TRUE(only_first_shown);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    // Run takes the application object down as well, so whatever needs one afterwards has to call
    // Initialize again.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

}  // namespace
