#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QLabel;

// While it lives, a banner shows how many seconds have passed since it was made, below its
// caption, which moves up to make room (a button in the banner's lower right corner then
// covers none of it). Everything is as it was once it is gone.
class ElapsedOnBanner : public QObject {
public:
    explicit ElapsedOnBanner(QLabel* banner);
    ~ElapsedOnBanner() override;

    static constexpr const char* kName = "ElapsedSeconds";

private:
    void show();

    QPointer<QLabel> m_banner;
    QPointer<QLabel> m_seconds;
    Qt::Alignment m_alignment;
    QMargins m_margins;
    QElapsedTimer m_clock;
    QTimer m_tick;
};
