// The one QGuiApplication a test suite without widgets needs for fonts and screens.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>

// Owns it for the suite, so that it ends before Qt's own statics: one kept past them leaks
// Qt 6.11's font faces.
class GuiApplicationTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app = std::make_unique<QGuiApplication>(argc, argv); }
    static void TearDownTestSuite() { app.reset(); }

private:
    static inline int argc = 1;
    static inline char name[] = "kreslenie-test";
    static inline char* argv[] = {name, nullptr};
    static inline std::unique_ptr<QGuiApplication> app;
};
