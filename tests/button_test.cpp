// Push button captions in the desktop's font: kept where they fit, and otherwise made smaller
// by as few whole pixels as leave 2 pixels between the ink and every edge of the 75 x 25 button,
// unclipped; buttons that share one size, as a form's do, take the largest at which all fit.
// What fits is judged from the pixels Qt's own QPushButton shows.
#include "widgets/button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <memory>
#include <ostream>
#include <vector>

#include "widgets/application.h"
#include "widgets/form.h"

// gtest shows a font by its description rather than its bytes.
void PrintTo(const QFont& font, std::ostream* out) {
    *out << font.toString().toStdString();
}

namespace {

class FinalizeApplication : public testing::Environment {
public:
    void TearDown() override { Application->Finalize(); }
};

testing::Environment* const finalize_application =
    testing::AddGlobalTestEnvironment(new FinalizeApplication);

const QString captions[] = {"Pis",       "Zmaz", "Nakresli",  "pyramida",
                            "Snehuliak", "Terc", "Sachovnica"};
const QSize button_size(75, 25);

QImage grab(QWidget* button) {
    return button->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The ink of a caption on a button, found against an empty button of the same look.
QRect ink_on(const QImage& button, const QImage& face) {
    QRect ink;
    for (int y = 0; y < button.height(); ++y) {
        for (int x = 0; x < button.width(); ++x) {
            if (button.pixel(x, y) != face.pixel(x, y)) ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// A caption fits a button that shows it whole, as it looks drawn on the empty button in the
// style's place for it with nothing to cut it off, and whose ink, all of it, keeps 2 pixels clear
// of every edge.
bool fits(QPushButton* button, const QImage& face, const QFont& font) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = QStyleOptionButton::AutoDefaultButton;
    option.text = button->text();
    QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    auto draw_whole = [&](QImage& on, QPoint at) {
        QPainter painter(&on);
        painter.translate(at);
        painter.setFont(font);
        painter.setPen(button->palette().color(QPalette::ButtonText));
        painter.drawText(contents, Qt::AlignCenter | Qt::TextDontClip, button->text());
    };
    QImage whole = face;
    draw_whole(whole, {0, 0});
    // Room all round for what lies beyond the button.
    const QPoint beyond(200, 100);
    QImage canvas(button_size + 2 * QSize(beyond.x(), beyond.y()), QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    draw_whole(canvas, beyond);
    QRect ink;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (qAlpha(canvas.pixel(x, y)) != 0) ink |= QRect(x, y, 1, 1);
        }
    }
    QRect room(QPoint(2, 2), button_size - QSize(4, 4));
    return grab(button) == whole && room.contains(ink.translated(-beyond));
}

struct Desktop {
    const char* style;
    const char* family;
    qreal points;  // 0: pixels instead
    int pixels;
};

void PrintTo(const Desktop& desktop, std::ostream* out) {
    *out << desktop.style << ", " << desktop.family << " ";
    if (desktop.points > 0)
        *out << desktop.points << " pt";
    else
        *out << desktop.pixels << " px";
}

class CaptionFit : public testing::TestWithParam<Desktop> {
protected:
    static void SetUpTestSuite() { Application->Initialize(); }

    void SetUp() override {
        const Desktop& desktop = GetParam();
        QApplication::setStyle(QStyleFactory::create(desktop.style));
        ASSERT_EQ(QApplication::style()->name().toLower(), QString(desktop.style).toLower());
        QFont font(desktop.family);
        if (desktop.points > 0)
            font.setPointSizeF(desktop.points);
        else
            font.setPixelSize(desktop.pixels);
        QApplication::setFont(font);
        window_ = std::make_unique<QWidget>();
        window_->resize(400, 30 * 9);
        int top = 0;
        for (const QString& caption : captions) {
            buttons_.push_back(add(new TButton(caption, window_.get()), top += 30));
        }
        empty_ = add(new TButton("", window_.get()), top += 30);
        window_->show();
    }

    void TearDown() override { window_.reset(); }

    // Whether Qt's own push button of the same size and style shows the caption in the given
    // font with the room it needs.
    bool fits_plain_button(const QString& caption, const QFont& font) {
        QPushButton button(caption, window_.get());
        QPushButton empty("", window_.get());
        for (QPushButton* b : {&button, &empty}) {
            b->setAutoDefault(true);
            b->setFont(font);
            add(b, 0);
        }
        return fits(&button, grab(&empty), font);
    }

    template <class Button>
    Button* add(Button* button, int top) {
        button->setGeometry(QRect(QPoint(10, top), button_size));
        return button;
    }

    std::unique_ptr<QWidget> window_;
    std::vector<TButton*> buttons_;
    TButton* empty_ = nullptr;
};

// Pixel size of a font on the offscreen screen's 96 dpi.
int pixels_of(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96 / 72);
}

TEST_P(CaptionFit, KeepsTheDesktopsFontWhereItFitsAndOtherwiseTheLargestThatFits) {
    QImage face = grab(empty_);
    for (TButton* button : buttons_) {
        const QString caption = button->text();
        SCOPED_TRACE(caption.toStdString());
        QFont desktop = button->font();
        QFont drawn = button->caption_font();
        EXPECT_EQ(drawn.family(), desktop.family());

        QRect ink = ink_on(grab(button), face);
        EXPECT_TRUE(fits(button, face, drawn)) << "ink at " << ink.x() << ", " << ink.y()
                                               << ", size " << ink.width() << " x " << ink.height();

        if (fits_plain_button(caption, desktop)) {
            EXPECT_EQ(drawn, desktop) << "made smaller though it fits";
            continue;
        }
        ASSERT_LT(pixels_of(drawn), pixels_of(desktop));
        QFont larger = desktop;
        larger.setPixelSize(pixels_of(drawn) + 1);
        EXPECT_FALSE(fits_plain_button(caption, larger))
            << pixels_of(drawn) + 1 << " px fits as well, " << pixels_of(drawn) << " px chosen";
    }
}

TEST_P(CaptionFit, SharedSizeIsTheLargestAtWhichAllFit) {
    TButton::share_caption_size(buttons_);
    QImage face = grab(empty_);
    const QFont desktop = buttons_.front()->font();
    const int shared = pixels_of(buttons_.front()->caption_font());
    QFont larger = desktop;
    larger.setPixelSize(shared + 1);
    bool all_fit_larger = true;
    for (TButton* button : buttons_) {
        const QString caption = button->text();
        SCOPED_TRACE(caption.toStdString());
        QFont drawn = button->caption_font();
        EXPECT_EQ(pixels_of(drawn), shared);
        EXPECT_EQ(drawn.family(), desktop.family());
        EXPECT_TRUE(fits(button, face, drawn));
        if (shared == pixels_of(desktop)) {
            EXPECT_EQ(drawn, desktop) << "made smaller though all fit";
        }
        all_fit_larger = all_fit_larger && fits_plain_button(caption, larger);
    }
    if (shared < pixels_of(desktop)) {
        EXPECT_FALSE(all_fit_larger)
            << shared + 1 << " px fits every caption, " << shared << " px chosen";
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, CaptionFit,
                         testing::Values(Desktop{"Fusion", "DejaVu Sans", 9, 0},
                                         Desktop{"Fusion", "DejaVu Sans", 10, 0},
                                         Desktop{"Fusion", "DejaVu Sans", 11, 0},
                                         Desktop{"Fusion", "DejaVu Sans", 12, 0},
                                         Desktop{"Fusion", "DejaVu Sans", 14, 0},
                                         Desktop{"Fusion", "DejaVu Sans", 0, 22},
                                         Desktop{"Fusion", "Liberation Serif", 13, 0},
                                         Desktop{"Windows", "DejaVu Sans", 11, 0}));

// A desktop that changes its font while the program runs: the captions follow it both ways.
TEST(CaptionFitAtRunTime, FollowsTheApplicationsFont) {
    Application->Initialize();
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(QFont("DejaVu Sans", 9));
    QWidget window;
    auto* button = new TButton("Sachovnica", &window);
    button->setGeometry(QRect(QPoint(0, 0), button_size));
    window.show();
    EXPECT_EQ(button->caption_font(), button->font());

    QApplication::setFont(QFont("DejaVu Sans", 14));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(button->font().pointSizeF(), 14);
    EXPECT_LT(pixels_of(button->caption_font()), pixels_of(button->font()));

    QApplication::setFont(QFont("DejaVu Sans", 9));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(button->caption_font(), button->font());
}

// A column of the seven buttons on a form, as the program lays them out.
class ColumnForm : public TForm {
public:
    ColumnForm() : TForm("Column", 0, 0, 100, 30 * 7) {
        int top = 0;
        for (const QString& caption : captions) {
            buttons.push_back(AddButton(caption, 10, top, 75, 25, caption, int(buttons.size())));
            top += 24;
        }
        Loaded();
    }

    std::vector<TButton*> buttons;
};

// Where one caption must shrink, every button of the form draws at its size, and a change to one
// button reaches the others.
TEST(CaptionFitOnAForm, TheFormsButtonsShareOneSize) {
    Application->Initialize();
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(QFont("DejaVu Sans", 14));
    ColumnForm form;
    form.show();
    TButton* longest = form.buttons.back();
    const int shared = pixels_of(longest->caption_font());
    ASSERT_LT(shared, pixels_of(longest->font()));
    for (TButton* button : form.buttons) {
        EXPECT_EQ(pixels_of(button->caption_font()), shared) << button->text().toStdString();
    }

    // Once the longest has room, the next to shrink sets a larger size for all.
    longest->resize(150, 25);
    const int widened = pixels_of(longest->caption_font());
    EXPECT_GT(widened, shared);
    for (TButton* button : form.buttons) {
        EXPECT_EQ(pixels_of(button->caption_font()), widened) << button->text().toStdString();
    }
}

// A caption without ink has nothing to fit, however small the button; one with ink but no room
// goes down to the smallest size.
TEST(CaptionFitWithoutRoom, BlankCaptionsKeepTheFontAndOthersEndAtOnePixel) {
    Application->Initialize();
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(QFont("DejaVu Sans", 9));
    QWidget window;
    for (const QSize size : {QSize(75, 25), QSize(4, 4), QSize(1, 1), QSize(0, 0)}) {
        for (const char* caption : {"", " ", "Pis"}) {
            SCOPED_TRACE(testing::Message()
                         << '"' << caption << "\" on " << size.width() << " x " << size.height());
            TButton button(caption, &window);
            button.resize(size);
            QFont drawn = button.caption_font();
            if (QString(caption).trimmed().isEmpty() || size == QSize(75, 25)) {
                EXPECT_EQ(drawn, button.font());
            } else {
                EXPECT_EQ(pixels_of(drawn), 1);
            }
        }
    }
}

}  // namespace
