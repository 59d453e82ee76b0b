#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <functional>

class QWidget;

// How a window's controls follow its size. Each window is built at its design size; when it
// is larger or smaller, each control listed here moves and grows by its share of the change
// from the design size, and at the design size every control stands exactly where it was
// built. The moves are made relative to what was last applied, so a control that other code
// moves or sizes afterwards (a label fitted to its text) keeps that change.
class DesignLayout : public QObject {
public:
    // How one edge pair follows: fixed at the left (top), moved with the right (bottom) edge,
    // moved by half the change (centred), or grown by the whole change.
    enum Follow { Stay, Move, Centre, Grow };

    DesignLayout(QWidget* window, QSize designSize);

    void follow(QWidget* control, Follow horizontal, Follow vertical);
    // A window whose controls are placed by its own rule: called with the change from the
    // design size at every resize, after the listed controls are placed.
    void setCustomRule(std::function<void(QSize change)> rule);

    // Puts a control offset by `shift` and grown by `growth` from its design place.
    void place(QWidget* control, QPoint shift, QSize growth);

    QSize designSize() const { return m_designSize; }
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Rule {
        QPointer<QWidget> control;
        Follow horizontal;
        Follow vertical;
    };
    struct Applied {
        QPoint shift;
        QSize growth{0, 0};
    };
    QWidget* m_window;
    QSize m_designSize;
    QList<Rule> m_rules;
    QHash<QWidget*, Applied> m_applied;
    std::function<void(QSize)> m_custom;
    bool m_refitPending = false;
};

// Makes a window built at a fixed design size resizable and maximisable down to `minimum`;
// returns its layout, for the controls that follow the size.
DesignLayout* makeResizable(QWidget* window, QSize designSize, QSize minimum);

// Makes the whole window, its frame included, lie on its screen's free area: a window larger
// than that area is made as large as fits, then moved as little as needed.
void keepOnScreen(QWidget* window);
