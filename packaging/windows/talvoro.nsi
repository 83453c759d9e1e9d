; Talvoro's Windows installer: a per-user install (no administrator rights) into
; %LOCALAPPDATA%\Programs\Talvoro, with a Start-menu shortcut and an entry in "Apps & features".
; scripts/windows builds it from the staged program folder; it passes:
;   VERSION    1.3                   VERSION4   1.3.0.0 (the form version resources need)
;   PUBLISHER  the licence's copyright holder; COPYRIGHT the licence's copyright line
;   FILES      an include listing the staged files: macros InstallFiles and RemoveFiles
;   ICON       the program's .ico; LICENSE the licence text with Windows line ends; OUTFILE the setup.exe
;   CLOSE_MESSAGE  the name of the window message that asks a running Talvoro to close
!ifndef VERSION | VERSION4 | PUBLISHER | COPYRIGHT | FILES | ICON | LICENSE | OUTFILE | CLOSE_MESSAGE
  !error "pass VERSION, VERSION4, PUBLISHER, COPYRIGHT, FILES, ICON, LICENSE, OUTFILE and CLOSE_MESSAGE with -D"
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
; A file that cannot be written stops the install (silent too) instead of being skipped, which would leave a mix of
; versions.
AllowSkipFiles off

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

; $R9 = 1 when the talvoro.exe in folder $R8 is running: Windows does not let a running program's file be opened
; for writing.
Function RunsFrom
  StrCpy $R9 0
  ${If} $R8 != ""
  ${AndIf} ${FileExists} "$R8\talvoro.exe"
    ClearErrors
    FileOpen $R7 "$R8\talvoro.exe" a
    ${If} ${Errors}
      StrCpy $R9 1
    ${Else}
      FileClose $R7
    ${EndIf}
  ${EndIf}
FunctionEnd

; $R9 = 1 when Talvoro runs from the folder installed to ($INSTDIR) or from the earlier install's ($R0).
Function TalvoroRuns
  StrCpy $R8 $INSTDIR
  Call RunsFrom
  ${If} $R9 == 0
    StrCpy $R8 $R0
    Call RunsFrom
  ${EndIf}
FunctionEnd

; Asks a running Talvoro to close, as any program may, and waits a few seconds for it to end. Files in use are never
; overwritten: if it still runs, setup ends before anything is changed.
Function CloseTalvoro
  Call TalvoroRuns
  ${If} $R9 == 0
    Return
  ${EndIf}
  DetailPrint "Closing Talvoro..."
  System::Call 'user32::RegisterWindowMessageW(w "${CLOSE_MESSAGE}") i .R6'
  ${If} $R6 != 0
    ; HWND_BROADCAST: every top-level window; Talvoro's own ones take it.
    System::Call 'user32::PostMessageW(p 0xffff, i R6, p 0, p 0)'
  ${EndIf}
  ${For} $R5 1 40
    Sleep 250
    Call TalvoroRuns
    ${If} $R9 == 0
      Return
    ${EndIf}
  ${Next}
  MessageBox MB_OK|MB_ICONSTOP "Close Talvoro and run setup again." /SD IDOK
  SetErrorLevel 3
  Abort "Talvoro is running."
FunctionEnd

Section "Talvoro" SecProgram
  ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  Call CloseTalvoro
  ; An earlier install is removed by its own uninstaller first, so files a new version no longer ships do not stay
  ; behind where no uninstaller knows them. _?= makes it run in place, wait, and give its exit code. If it fails (it
  ; refuses, silently, while Talvoro runs) the earlier install is left as it is.
  ${If} $R0 != ""
  ${AndIf} ${FileExists} "$R0\Uninstall.exe"
    ClearErrors
    ExecWait '"$R0\Uninstall.exe" /S _?=$R0' $R1
    ${If} ${Errors}
    ${OrIf} $R1 != 0
      MessageBox MB_OK|MB_ICONSTOP "The installed Talvoro could not be removed. Close Talvoro and run setup again." \
        /SD IDOK
      SetErrorLevel 4
      Abort "The installed Talvoro could not be removed."
    ${EndIf}
    Delete "$R0\Uninstall.exe"
    RMDir "$R0"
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
