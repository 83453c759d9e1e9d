; Talvoro's Windows installer: a per-user install (no administrator rights) into
; %LOCALAPPDATA%\Programs\Talvoro, with a Start-menu shortcut and an entry in "Apps & features".
; scripts/windows builds it from the staged program folder; it passes:
;   VERSION    1.3                   VERSION4   1.3.0.0 (the form version resources need)
;   PUBLISHER  the licence's copyright holder; COPYRIGHT the licence's copyright line
;   FILES      an include listing the staged files: macros InstallFiles and RemoveFiles
;   ICON       the program's .ico; LICENSE the licence text with Windows line ends; OUTFILE the setup.exe
!ifndef VERSION | VERSION4 | PUBLISHER | COPYRIGHT | FILES | ICON | LICENSE | OUTFILE
  !error "pass VERSION, VERSION4, PUBLISHER, COPYRIGHT, FILES, ICON, LICENSE and OUTFILE with -D"
!endif

; The program is 64-bit only, so is its installer (it also runs under a 64-bit-only Wine).
Target amd64-unicode
ManifestSupportedOS all
ManifestDPIAware true
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Talvoro"

Name "Talvoro ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Talvoro"
; A later version goes where the earlier one is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Talvoro ${VERSION}"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=0 "ProductName" "Talvoro"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION4}"
VIAddVersionKey /LANG=0 "FileDescription" "Talvoro ${VERSION} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${COPYRIGHT}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "${FILES}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\talvoro.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run Talvoro"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Section "Talvoro" SecProgram
  ; An earlier install is removed by its own uninstaller first, so files a new version no longer ships do not stay
  ; behind where no uninstaller knows them. _?= makes it run in place and wait.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\Uninstall.exe"
    ExecWait '"$0\Uninstall.exe" /S _?=$0'
    Delete "$0\Uninstall.exe"
    RMDir "$0"
  ${EndIf}

  !insertmacro InstallFiles
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; The shortcut starts in the program's folder ($OUTDIR).
  CreateShortcut "$SMPROGRAMS\Talvoro.lnk" "$INSTDIR\talvoro.exe" "" "$INSTDIR\talvoro.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Talvoro"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\talvoro.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  SectionGetSize ${SecProgram} $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only the files the installer wrote, then their folders if that left them empty: the install folder may be one the
; user chose and keeps other files in.
Section "Uninstall"
  ; A running program cannot be deleted: stop before anything is removed rather than leave half an install.
  ${Do}
    ClearErrors
    ${IfNot} ${FileExists} "$INSTDIR\talvoro.exe"
      ${Break}
    ${EndIf}
    FileOpen $0 "$INSTDIR\talvoro.exe" a
    ${IfNot} ${Errors}
      FileClose $0
      ${Break}
    ${EndIf}
    ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Talvoro is running. Close it, then choose Retry." /SD IDCANCEL IDCANCEL`
      Abort "Talvoro is running."
    ${EndIf}
  ${Loop}
  !insertmacro RemoveFiles
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Talvoro.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
