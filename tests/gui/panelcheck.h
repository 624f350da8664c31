#pragma once
// Checks that a lowered panel shows all four edges on the window it sits on.
#include <QFrame>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

inline void ExpectAllEdgesShow(QFrame* panel) {
    const QImage image = panel->grab().toImage();
    const int ground = panel->palette().color(QPalette::Window).lightness();
    const struct {
        const char* edge;
        QPoint at;
    } edges[] = {{"left", {0, image.height() / 2}},
                 {"top", {image.width() / 2, 0}},
                 {"right", {image.width() - 1, image.height() / 2}},
                 {"bottom", {image.width() / 2, image.height() - 1}}};
    for (const auto& e : edges)
        EXPECT_GT(ground - image.pixelColor(e.at).lightness(), 40) << e.edge << " edge";
}
