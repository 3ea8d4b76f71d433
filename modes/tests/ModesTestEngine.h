#pragma once
// The process-wide engine on the test display, small canvas, the build's
// capture modules; started once per test program.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"

class ModesEngineEnv : public ::testing::Environment {
public:
    void SetUp() override {
        SetEngineProgramDir(OMBRILO_BIN_DIR);
        CCaptureEngine* engine = CCaptureEngine::Instance();
        engine->GetVideoConfig()->baseWidth = 640;
        engine->GetVideoConfig()->baseHeight = 360;
        engine->Init(0, true, true);
        ASSERT_EQ(static_cast<CObsCore*>(engine->core)->GetLastError(), "");
    }
    void TearDown() override { CCaptureEngine::Instance()->Shutdown(); }
};

// A folder of the running test's own inside the test's private HOME.
inline std::filesystem::path ModesTestFolder() {
    std::filesystem::path dir =
        std::filesystem::path(std::getenv("HOME")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    return dir;
}

// A small picture file for image sources.
inline std::string WriteTestPicture(const std::filesystem::path& file, int w = 64, int h = 32) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::red);
    img.save(QString::fromStdString(file.string()), "PNG");
    return file.string();
}
