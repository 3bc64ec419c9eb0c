/*
 * Gives each toolkit test its own context and stage and a way to save what the stage shows.
 */
#pragma once

#include "toolkit/FrameSource.h"
#include "toolkit/Stage.h"
#include "toolkit/ToolkitContext.h"

#include <QImage>
#include <QString>
#include <memory>

// A fresh 640 x 960 context and stage per test; frames are stepped by hand.
struct ToolkitFixture {
    std::unique_ptr<ToolkitContext> ctx;
    std::unique_ptr<Stage> stage;

    void setUp(int w = 640, int h = 960) {
        ctx = std::make_unique<ToolkitContext>(w, h);
        ctx->frames()->setManual(true);
        stage = std::make_unique<Stage>();
        stage->show();
    }
    void tearDown() {
        // The reverse of setUp: the stage goes while the context it was built under still exists.
        stage.reset();
        ctx.reset();
    }
    void screenshot(const QString &name) {
        // The directory macro must expand to a string literal, as it is joined to its neighbour at
        // compile time.
        stage->grabImage().save(QStringLiteral(KIDLARK_SCREENSHOT_DIR "/toolkit_") + name +
                                QStringLiteral(".png"));
    }
};
