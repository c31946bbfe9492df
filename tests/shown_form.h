#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include "application.h"
#include "unit1.h"

// The program's window, created and shown once for the whole test program as at start-up, and
// freed before static destruction, by when Qt's platform plugin is gone.
class ShownForm : public testing::Environment {
public:
    void SetUp() override {
        Application->Initialize();
        Application->CreateForm(Form1);
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }
    void TearDown() override { Application->Finalize(); }
};
