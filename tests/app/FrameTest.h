// The frame's tests start from a prepared data folder with its note database open, on a
// pretended 1366 x 768 screen; `open()` builds and shows the main window over them.
#pragma once

#include "app/ScreenSize.h"
#include "app/StartUp.h"
#include "app/TMainForm.h"
#include "store/TDM.h"
#include "support/DataFolder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class FrameTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        qelvio::app::screen::setOverride(QSize(1366, 768));
        QString error;
        ASSERT_TRUE(qelvio::app::startup::prepareDataFolder(folder, &error)) << error.toStdString();
        database = std::make_unique<qelvio::store::TDM>(folder.databaseFile());
        ASSERT_TRUE(database->isOpen());
    }

    void TearDown() override
    {
        form.reset();
        qelvio::app::screen::setOverride(std::nullopt);
    }

    void open()
    {
        form = std::make_unique<qelvio::app::TMainForm>(*database, folder);
        form->show();
    }

    QTemporaryDir directory;
    qelvio::support::DataFolder folder{directory.path()};
    std::unique_ptr<qelvio::store::TDM> database;
    std::unique_ptr<qelvio::app::TMainForm> form;
};
