#include "camera/camera_directory.h"

// No camera counts as in use until the cross-process table is kept here.

bool CameraDirectory::AttachInUseTable() {
    return false;
}

bool CameraDirectory::IsCameraInUse(const char* /*mac*/) {
    return false;
}

void CameraDirectory::SetInUseCamera(const char* /*mac*/) {}

void CameraDirectory::SetUnuseCamera(const char* /*mac*/) {}
