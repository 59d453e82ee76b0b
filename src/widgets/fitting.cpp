/*
 * Two event filters that keep sizes in step with fonts and captions. Each is a child of the widget
 * it serves, so Qt deletes it with that widget and the functions at the end can drop the pointer.
 * Both do their work once when made and again on the events they watch for.
 */
#include "widgets/fitting.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

class LabelFitter : public QObject {
public:
    LabelFitter(QWidget* parent, const QList<QLabel*>& labels, std::function<void()> afterFit)
        : QObject(parent), m_parent(parent), m_afterFit(std::move(afterFit)) {
        for (QLabel* label : labels) {
            m_labels.append(label);
            label->installEventFilter(this);
        }
        parent->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == m_parent) {
            // A label whose text changes asks for a new layout, and Qt posts that request to the
            // parent, so one filter there covers the captions of the labels.
            if (type == QEvent::LayoutRequest)
                fit();
            return false;
        }
        if (type == QEvent::Show) {
            fit();
        } else if (type == QEvent::FontChange || type == QEvent::StyleChange) {
            // The label measures its new text size while it handles the change: let it do
            // that first, then fit.
            const bool handled = static_cast<QObject*>(watched)->event(event);
            // The label has already had the event, so its own result is returned: true keeps Qt
            // from delivering it a second time.
            fit();
            return handled;
        }
        return false;
    }

private:
    void fit() {
        // Deleted labels are null and are skipped. Labels that already fit are not touched, but
        // afterFit runs on each pass, even when no size changed.
        for (const QPointer<QLabel>& label : std::as_const(m_labels))
            if (label && label->size() != label->sizeHint())
                label->adjustSize();
        if (m_afterFit)
            m_afterFit();
    }

    QWidget* m_parent;
    QList<QPointer<QLabel>> m_labels;
    std::function<void()> m_afterFit;
};

class TabStopKeeper : public QObject {
public:
    TabStopKeeper(QPlainTextEdit* edit, int columns) : QObject(edit), m_columns(columns) {
        edit->installEventFilter(this);
        apply(edit);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends this event after the new font is set, so apply() measures the new one.
        if (event->type() == QEvent::FontChange)
            apply(static_cast<QPlainTextEdit*>(watched));
        return false;
    }

private:
    void apply(QPlainTextEdit* edit) const {
        // The distance is in pixels: 4 columns of a 7.5 pixel space give 30.
        edit->setTabStopDistance(m_columns *
                                 QFontMetricsF(edit->font()).horizontalAdvance(QLatin1Char(' ')));
    }

    int m_columns;
};

} // namespace

void keepLabelsFitted(QWidget* parent, const QList<QLabel*>& labels,
                      const std::function<void()>& afterFit) {
    new LabelFitter(parent, labels, afterFit);
}

void keepTabStops(QPlainTextEdit* edit, int columns) {
    new TabStopKeeper(edit, columns);
}
