// Included by a test program that starts the program's application object.
#pragma once

#include <gtest/gtest.h>

#include "widgets/application.h"

// Qt's platform is freed once all tests have run, while the program is still whole.
class FinalizeApplication : public testing::Environment {
public:
    void TearDown() override { Application->Finalize(); }
};

inline testing::Environment* const finalize_application =
    testing::AddGlobalTestEnvironment(new FinalizeApplication);
