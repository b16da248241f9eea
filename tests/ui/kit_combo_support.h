#pragma once
// Combo boxes of the kit under test: a window of ours that records what they send it (the host
// of the validated-edit tests), a text probe that records what an owner-drawn entry writes,
// scripted answers of modal dialogs, and PNG artefacts of what the combos show.

#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "tests/ui/kit_qn_edit_support.h"
#include "ui/kit/combo_ctrl.h"
#include "ui/kit/ctrl_msg.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace combotest {

using qnedit_test::Host;

// Records the texts drawn on it; everything else is dropped.
class TextProbe : public QPaintDevice {
public:
    QStringList texts() const { return m_engine.texts; }

    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 600;
        case PdmHeight:
            return 100;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 1 << 24;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmWidthMM:
            return 159;
        case PdmHeightMM:
            return 26;
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawLines(const QLineF*, int) override {}
        // The runs of one text (split where the font changes) join again; separate texts stand
        // apart.
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            if (!texts.isEmpty() && qAbs(p.y() - m_last.y()) < 0.5 && qAbs(p.x() - m_last.x()) < 0.5)
                texts.last() += item.text();
            else
                texts << item.text();
            m_last = QPointF(p.x() + item.width(), p.y());
        }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;

    private:
        QPointF m_last;
    };
    mutable Engine m_engine;
};

// The texts an owner-drawn combo writes for one entry (or its selection field with
// KComboDrawItem::kComboEdit), in drawing order.
inline QStringList drawnTexts(CKComboCtrl* combo, int index, UINT state = 0) {
    TextProbe probe;
    QPainter painter(&probe);
    painter.setFont(combo->font());
    KComboDrawItem item;
    item.itemID = index;
    item.itemState = state;
    item.dc = &painter;
    item.rcItem = CRect(0, 0, 400, 24);
    item.itemData = index >= 0 ? combo->GetItemData(index) : 0;
    combo->DrawItem(item);
    painter.end();
    return probe.texts();
}

// Answers every modal dialog of the kit with the function, and puts the previous answer back.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<int(const plat::ModalDialogRequest&)> answer)
        : m_previous(plat::setModalDialogHandler([this, answer](const plat::ModalDialogRequest& r) {
              requests.push_back(r.templateId);
              return answer(r);
          })) {}
    ~ModalAnswer() { plat::setModalDialogHandler(std::move(m_previous)); }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    std::vector<UINT> requests;

private:
    plat::ModalDialogHandler m_previous;
};

// Keeps the widget's picture as a PNG artefact (scaled up for looking at) and returns it.
inline QImage keepPicture(QWidget* w, const QString& name, int scale = 2) {
    const QImage image = w->grab().toImage();
    EXPECT_TRUE(image.scaled(image.size() * scale).save(tvtest::artifactPath(name))) << name.toStdString();
    return image;
}

// A host window with a plain edit that can take the focus, message boxes and popup menus
// answered.
class ComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        kResetQnCtrlMessages();
        host = std::make_unique<Host>();
        host->resize(420, 200);
        previousMenu = plat::setPopupMenuHandler([this](const plat::PopupMenuRequest&) {
            ++menus;
            return 0u;
        });
    }
    void TearDown() override {
        plat::setPopupMenuHandler(previousMenu);
        for (CqnMessageBox* b : qnedit_test::timedMessages())
            b->DestroyWindow();
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void showActive() {
        host->show();
        QApplication::setActiveWindow(host.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    // A plain edit after the controls added so far, to take the focus.
    QLineEdit* addOther(int id = 1099) {
        auto* e = new QLineEdit(host.get());
        host->layout()->addWidget(e);
        tvui::SetDlgCtrlID(e, id);
        return e;
    }
    // The notifications (id, code) the host's handlers got.
    int commandCount(UINT id, int code) const {
        int n = 0;
        for (const auto& c : host->commands)
            if (c.first == id && c.second == code) ++n;
        return n;
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const plat::MessageBoxRequest& r : boxes.requests())
            texts << r.text;
        return texts;
    }

    tvtest::MessageBoxRecorder boxes;
    std::unique_ptr<Host> host;
    int menus = 0;
    plat::PopupMenuHandler previousMenu;
};

// Chooses entry index of the combo's open list with a click, as a person does.
inline void clickListEntry(QComboBox* combo, int index) {
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QRect r = view->visualRect(combo->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

} // namespace combotest
