#pragma once

#include "formkit/present_window.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

namespace formkit {

// A top-level window made at its first use, at most one at a time. With
// Closing::Destroys its close button destroys it and the next use makes it
// afresh; with Closing::Keeps it lives until destroy() and keeps its place.
enum class Closing { Destroys, Keeps };

template <typename W>
class OnDemandWindow : public QObject {
public:
    using Maker = std::function<W*()>;

    OnDemandWindow(Closing closing, Maker make) : closing_(closing), make_(std::move(make)) {}
    ~OnDemandWindow() override { destroy(); }

    // The window, or nullptr when there is none.
    W* get() const { return window_; }

    // The window, made now if there is none.
    W& window()
    {
        if (!window_) {
            window_ = make_();
            if (closing_ == Closing::Destroys) {
                window_->setAttribute(Qt::WA_DeleteOnClose);
                window_->installEventFilter(this);
            }
        }
        return *window_;
    }

    // Made if need be, then shown: centred the first time, in front either way.
    W& open()
    {
        W& shown = window();
        presentWindow(shown);
        return shown;
    }

    void destroy() { delete window_.data(); }

protected:
    // A closed window is deleted only once control is back in the event loop:
    // it is forgotten at once, so that the next use does not show it on its
    // way out. The windows made here accept every close request.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && watched == window_.data())
            window_.clear();
        return QObject::eventFilter(watched, event);
    }

private:
    Closing closing_;
    Maker make_;
    QPointer<W> window_;
};

} // namespace formkit
