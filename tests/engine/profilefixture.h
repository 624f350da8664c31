#pragma once
// A settings file of the test's own: $XDG_CONFIG_HOME points into a temporary directory, so that
// LoadSettings and SaveSettings work on "Quarver.INI" there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/settings.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "support/testsupport.h"

namespace qvtest {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        setenv("XDG_CONFIG_HOME", temp_.file("config").c_str(), 1);
        plat::SetDriveMap({{'C', "/"}});
    }
    void TearDown() override {
        if (hadOld_)
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        plat::SetDriveMap(plat::DriveMapFromEnvironment());
    }

    void put(const std::string& content) const {
        temp_.write("config/quarver/Quarver.INI", content);
    }
    qv::GlobalSettings load() const {
        qv::GlobalSettings settings;
        EXPECT_TRUE(qv::LoadSettings(settings, "", qv::ScreenGeometry{1024, 768}));
        return settings;
    }
    // The settings file as the next start reads it.
    plat::IniFile stored() const {
        plat::IniFile file(temp_.file("config/quarver/Quarver.INI"));
        EXPECT_TRUE(file.Load());
        return file;
    }

private:
    testsupport::TempDir temp_;
    bool hadOld_ = false;
    std::string old_;
};

} // namespace qvtest
