; The Windows installer of TvnJAI: per machine under Program Files, the grabber registered by the
; module's own DllRegisterServer, the simulated camera and the GPS plug-in as optional parts, and
; an uninstaller in Add/Remove Programs. /S installs and uninstalls silently (/NOSIMULATEDCAMERA
; and /NOGPS leave the optional parts out); the uninstaller keeps the user's settings unless its
; settings part is chosen, or /REMOVESETTINGS is given.
;
; Built by the windows build (packaging/CMakeLists.txt), which defines VERSION (the project's,
; as in the module's version resource), STAGE (the staged folder of the zip) and OUTFILE.
Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define PRODUCT_KEY "Software\Tavrin\TvnJAI"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TvnJAI"
!define SIMULATED_FOLDER "simulated-camera"
; What the module's registry script and its type library write under HKEY_CLASSES_ROOT.
!define CLASS_KEY "CLSID\{7C620B64-AE2C-4AD4-A687-DD6C64D3B097}"
!define TYPELIB_KEY "TypeLib\{A10B361F-262C-4F74-AA59-30BB33CA1B4E}"
!define INTERFACE_KEY "Interface\{E7ACA19C-53CA-4CE4-81A2-FF7959627469}"
; tvnhost's own settings; a host's are below its own key, which only the host knows.
!define TVNHOST_SETTINGS_KEY "Software\Tavrin\tvnhost"

Name "TvnJAI ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES32\Tavrin\TvnJAI"
; An installation over an earlier one goes where that one is.
InstallDirRegKey HKLM "${PRODUCT_KEY}" "InstallDir"
BrandingText "TvnJAI ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "TvnJAI"
VIAddVersionKey /LANG=1033 "CompanyName" "Tavrin"
VIAddVersionKey /LANG=1033 "FileDescription" "TvnJAI setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright Tavrin"

!define MUI_COMPONENTSPAGE_SMALLDESC
; The notice is information, not an agreement.
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "The notice is also in NOTICE.txt in the installation folder."
!insertmacro MUI_PAGE_LICENSE "${STAGE}/NOTICE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README-Windows.txt"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; TvnJAI.dll links the camera SDK, Jai_Factory.dll, so loading it to register it needs that
; library: the camera vendor's where the system finds it, else the simulated one, in a folder the
; system does not search. That folder is searched too while the module is loaded here.
!macro SearchSimulatedCamera
  System::Call 'kernel32::SetDllDirectoryW(w "$INSTDIR\${SIMULATED_FOLDER}")'
!macroend
!macro SearchDefaultFolders
  System::Call 'kernel32::SetDllDirectoryW(p 0)'
!macroend

Section "TvnJAI grabber" SectionGrabber
  SectionIn RO
  Call RemoveEarlierInstallation
  SetOutPath "$INSTDIR"
  File "${STAGE}/TvnJAI.dll"
  File "${STAGE}/tvnhost.exe"
  File "${STAGE}/README-Windows.txt"
  File "${STAGE}/NOTICE.txt"
  SetOutPath "$INSTDIR\docs"
  File "${STAGE}/docs/*.md"
SectionEnd

Section "Simulated camera" SectionSimulated
  SetOutPath "$INSTDIR\${SIMULATED_FOLDER}"
  File "${STAGE}/${SIMULATED_FOLDER}/Jai_Factory.dll"
SectionEnd

Section "GPS time-source plug-in" SectionGps
  SetOutPath "$INSTDIR"
  File "${STAGE}/TvnGpsTime.dll"
SectionEnd

; The uninstaller and its entry come before the registration, so that an installation whose
; module cannot be registered can still be removed.
Section "-Registration"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${PRODUCT_KEY}" "Version" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "TvnJAI ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tavrin"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

  !insertmacro SearchSimulatedCamera
  ClearErrors
  RegDLL "$INSTDIR\TvnJAI.dll"
  ${If} ${Errors}
    SetErrorLevel 2
    MessageBox MB_OK|MB_ICONEXCLAMATION "TvnJAI.dll could not be registered. It needs the camera SDK (Jai_Factory.dll): install the JAI SDK, or install again with the simulated camera." /SD IDOK
  ${EndIf}
  !insertmacro SearchDefaultFolders
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionGrabber} "TvnJAI.dll, registered for the host, and the host tool tvnhost.exe."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionSimulated} "A simulated camera SDK with two cameras, to try the grabber without a camera. Kept in a folder of its own, away from the JAI SDK's."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionGps} "TvnGpsTime.dll, which stamps images with the time of a GPS receiver on a serial port."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; A silent installation leaves the optional parts out by /NOSIMULATEDCAMERA and /NOGPS.
Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NOSIMULATEDCAMERA" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SectionSimulated}
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/NOGPS" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SectionGps}
  ${EndIf}
FunctionEnd

; An earlier installation is removed by its own uninstaller, run in place and silently (so the
; user's settings stay), before the new files go in: nothing of the old version stays behind.
Function RemoveEarlierInstallation
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "Removing the installation in $0"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    ; Run in place, the uninstaller cannot remove itself.
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}
FunctionEnd

Section "-un.Program"
  !insertmacro SearchSimulatedCamera
  Call un.FindCameraSdk
  ${If} $0 == 1
    ClearErrors
    UnRegDLL "$INSTDIR\TvnJAI.dll"
  ${EndIf}
  ${If} $0 != 1
  ${OrIf} ${Errors}
    Call un.RemoveRegistration
  ${EndIf}
  !insertmacro SearchDefaultFolders

  Delete "$INSTDIR\TvnJAI.dll"
  Delete "$INSTDIR\TvnGpsTime.dll"
  Delete "$INSTDIR\tvnhost.exe"
  Delete "$INSTDIR\README-Windows.txt"
  Delete "$INSTDIR\NOTICE.txt"
  Delete "$INSTDIR\docs\*.md"
  RMDir "$INSTDIR\docs"
  Delete "$INSTDIR\${SIMULATED_FOLDER}\Jai_Factory.dll"
  RMDir "$INSTDIR\${SIMULATED_FOLDER}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$PROGRAMFILES32\Tavrin"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${PRODUCT_KEY}"
  DeleteRegKey /ifempty HKLM "Software\Tavrin"
SectionEnd

Section /o "un.My settings" SectionSettings
  DeleteRegKey HKCU "${TVNHOST_SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Tavrin"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionSettings} "Also remove the camera settings tvnhost saved for you (HKEY_CURRENT_USER\${TVNHOST_SETTINGS_KEY}). A host keeps its own below its registry key."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

Function un.onInit
  ${un.GetParameters} $0
  ClearErrors
  ${un.GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SectionSettings}
  ${EndIf}
FunctionEnd

; $0 = 1 when the camera SDK that TvnJAI.dll links can be found, beside it or where the system
; looks. Without it the module is not loaded at all: a module whose load failed for want of a
; library it links can stay mapped, and then its file cannot be deleted.
Function un.FindCameraSdk
  StrCpy $0 1
  ${IfNot} ${FileExists} "$INSTDIR\Jai_Factory.dll"
    System::Call 'kernel32::LoadLibraryW(w "Jai_Factory.dll") p.r1'
    ${If} $1 P<> 0
      System::Call 'kernel32::FreeLibrary(p r1)'
    ${Else}
      StrCpy $0 0
    ${EndIf}
  ${EndIf}
FunctionEnd

; When the module cannot be loaded (the camera SDK it links is gone), its class is removed here,
; as its unregistration would remove it, but only while the class names this installation's
; module: a registration of another copy stays.
Function un.RemoveRegistration
  ReadRegStr $0 HKCR "${CLASS_KEY}\InprocServer32" ""
  ${If} $0 == "$INSTDIR\TvnJAI.dll"
    DetailPrint "TvnJAI.dll could not be loaded; removing its registration"
    DeleteRegKey HKCR "${CLASS_KEY}"
    DeleteRegKey HKCR "JAI.TavrinJAI.1"
    DeleteRegKey HKCR "JAI.TavrinJAI"
    DeleteRegKey HKCR "${TYPELIB_KEY}"
    DeleteRegKey HKCR "${INTERFACE_KEY}"
  ${EndIf}
FunctionEnd
