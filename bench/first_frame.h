// Ends a start-up probe once its first frame is on the screen.
#pragma once

#include <valgrind/callgrind.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

// Watches a widget and quits the application after its first paint. Under callgrind it also
// stops the collection there, so that the count runs from the process's start to that frame and
// leaves the teardown out; outside valgrind the toggle does nothing.
class QuitAfterFirstFrame : public QObject {
public:
    explicit QuitAfterFirstFrame(QObject* widget) : QObject(widget) {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, so it runs once this paint and the flush to the screen after it are done.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    CALLGRIND_TOGGLE_COLLECT;
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};
