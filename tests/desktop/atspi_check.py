#!/usr/bin/python3
"""Starts Geocollecteur on a private X server and reads its main window
through AT-SPI, as a screen reader would.

Usage (inside a private D-Bus session):
    dbus-run-session -- /usr/bin/python3 atspi_check.py [options] -- COMMAND...

COMMAND starts the program; it may go through wrappers (env, unshare, sh -c
'... exec ...') as long as they exec the program in the same process.
Checks: the window, the name, role and description of every control, the
labels' relations, the table's column headers, no hidden drawing window of
the web engine shown as a window; with --message-box, that the
box raised by Start on an empty table is an alert carrying its text; with
--file-dialog, that the open dialog speaks French (Qt's own texts); with
--window-icon, that the window carries its icon for the window manager.
Exits 0 when every check passes, 1 otherwise, printing what failed.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

CAPTION = "Geocollecteur  beta 10"
TABLE_HINT = ("- Click gauche pour afficher la carte\n"
              "- Click droit pour la supprimer la dernière ligne")

# (role, name, description) of the controls a user meets.
CONTROLS = [
    (pyatspi.ROLE_CHECK_BOX, "Pas de retry", ""),
    (pyatspi.ROLE_CHECK_BOX, "Pas de recalcul", ""),
    (pyatspi.ROLE_CHECK_BOX, "Pas de carte", ""),
    (pyatspi.ROLE_TEXT, "Délai (mS)", "Attente après chaque requête, en millisecondes"),
    (pyatspi.ROLE_TEXT, "Retry", "Nombre de nouvelles tentatives"),
    (pyatspi.ROLE_TEXT, "Nbre Poi", "Nombre de POI de la liste"),
    (pyatspi.ROLE_TEXT, "Demandé", "Nombre de coordonnées demandées"),
    (pyatspi.ROLE_TEXT, "Extrait", "Nombre de coordonnées extraites"),
    (pyatspi.ROLE_PUSH_BUTTON, "Charger un fichier texte délimité (Ctrl+O)",
     "Charger un fichier texte délimité (Ctrl+O)"),
    (pyatspi.ROLE_PUSH_BUTTON, "Enregistrer la liste des POI dans un fichier texte délimité (Ctrl+S)",
     "Enregistrer la liste des POI dans un fichier texte délimité (Ctrl+S)"),
    (pyatspi.ROLE_PUSH_BUTTON, "Démarrer l'importation des coordonnées (F5)",
     "Démarrer l'importation des coordonnées (F5)"),
    (pyatspi.ROLE_PUSH_BUTTON, "Stopper l'importation des coordonnées (Échap)",
     "Stopper l'importation des coordonnées (Échap)"),
    (pyatspi.ROLE_PUSH_BUTTON, "Enregistrer les coordonnées trouvées dans un fichier GPX (Ctrl+Maj+S)",
     "Enregistrer les coordonnées trouvées dans un fichier GPX (Ctrl+Maj+S)"),
    (pyatspi.ROLE_PROGRESS_BAR, "Progression", "Avancement de l'importation des coordonnées"),
    (pyatspi.ROLE_TABLE, "Liste des POI", TABLE_HINT),
    (pyatspi.ROLE_CHECK_BOX, "À vérifier seulement", ""),
]
# Caption labels and the boxes they name.
LABELS = [("Delai  (mS)", "Délai (mS)"), ("Retry", "Retry"), ("Nbre Poi", "Nbre Poi"),
          ("Demandé", "Demandé"), ("Extrait", "Extrait")]
HEADERS = ["Rue", "Ville", "CP", "Description", "Latitude", "Longitude"]
# Start on a fresh table: its one empty row is passed over, the run ends at once.
EMPTY_ROW_REPORT = "Coordonnées demandées = 0\nCoordonnées extraites = 0"
OPEN_DIALOG_TITLE = "Chargement du fichier csv à ouvrir"

failures = []


class ProgramEnded(Exception):
    pass


def fail(message):
    failures.append(message)
    print("FAIL:", message, flush=True)


def pump():
    """Lets libatspi take in the events that keep its cache current."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, probe, timeout):
    """Polls probe() until it returns something true; None after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        pump()
        try:
            found = probe()
        except GLib.Error:
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            fail("gave up waiting for " + what)
            return None
        time.sleep(0.2)


def descendants(accessible, depth=0):
    if accessible is None or depth > 12:
        return
    yield accessible
    for child in accessible:
        yield from descendants(child, depth + 1)


def application_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def top_levels(app, role=None):
    return [w for w in app if w is not None and (role is None or w.getRole() == role)]


def press(accessible):
    action = accessible.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            return True
    fail("no press action on %r" % accessible.name)
    return False


def check_window(app):
    window = wait_for("the main window", lambda: next(
        (w for w in top_levels(app) if w.name == CAPTION), None), 60)
    if window is None:
        return None
    if window.getRole() not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW):
        fail("main window role is %s, not frame" % window.getRoleName())
    controls = list(descendants(window))

    for role, name, description in CONTROLS:
        matches = [c for c in controls if c.getRole() == role and c.name == name]
        if len(matches) != 1:
            fail("%d controls of role %s named %r" % (len(matches), role, name))
            continue
        if matches[0].description != description:
            fail("%r described as %r, not %r" % (name, matches[0].description, description))

    for label_text, box_name in LABELS:
        label = next((c for c in controls
                      if c.getRole() == pyatspi.ROLE_LABEL and c.name == label_text), None)
        if label is None:
            fail("no label %r" % label_text)
            continue
        targets = [t.name for r in label.getRelationSet()
                   if r.getRelationType() == pyatspi.RELATION_LABEL_FOR
                   for t in (r.getTarget(i) for i in range(r.getNTargets()))]
        if targets != [box_name]:
            fail("label %r labels %r, not %r" % (label_text, targets, box_name))

    # The web engine's views draw into hidden windows of their own; none of
    # them is a window to the user. The engine starts once the main window
    # is drawn: give it the time to make its view's.
    time.sleep(3)
    pump()
    hidden = [w.name for w in top_levels(app) if w.name == "Offscreen"]
    if hidden:
        fail("%d hidden drawing windows shown as windows named 'Offscreen'" % len(hidden))

    table = next((c for c in controls if c.getRole() == pyatspi.ROLE_TABLE), None)
    if table is not None:
        t = table.queryTable()
        headers = [t.getColumnHeader(c).name for c in range(t.nColumns)]
        if headers != HEADERS:
            fail("column headers %r" % headers)
        descriptions = [t.getColumnDescription(c) for c in range(t.nColumns)]
        if descriptions != HEADERS:
            fail("column descriptions %r" % descriptions)
    return window


def check_message_box(app, window):
    # A screen reader speaks an alert, texts included, when its window
    # becomes active: listen for that event as it would.
    activated = []

    def heard(event):
        try:
            if event.source.getRole() == pyatspi.ROLE_ALERT:
                activated.append(event.source.name)
        except GLib.Error:
            pass
    pyatspi.Registry.registerEventListener(heard, "window:activate")
    start = next((c for c in descendants(window)
                  if c.getRole() == pyatspi.ROLE_PUSH_BUTTON
                  and c.name == "Démarrer l'importation des coordonnées (F5)"), None)
    if start is None or not press(start):
        fail("cannot press Start")
        return
    alert = wait_for("the message box", lambda: next(iter(top_levels(app, pyatspi.ROLE_ALERT)),
                                                     None), 60)
    if alert is None:
        return
    parts = list(descendants(alert))
    texts = [p.name for p in parts if p.getRole() == pyatspi.ROLE_LABEL]
    if alert.name != "Information":
        fail("message box titled %r" % alert.name)
    if not any(t.startswith(EMPTY_ROW_REPORT) for t in texts):
        fail("message box does not carry its text: %r" % texts)
    ok = next((p for p in parts if p.getRole() == pyatspi.ROLE_PUSH_BUTTON and p.name == "OK"),
              None)
    if ok is None:
        fail("message box has no OK button")
        return
    if not wait_for("the message box's activation event", lambda: activated, 30):
        fail("no window:activate event for the message box")
    pyatspi.Registry.deregisterEventListener(heard, "window:activate")
    press(ok)
    wait_for("the message box to close", lambda: not top_levels(app, pyatspi.ROLE_ALERT), 30)


def check_file_dialog(app, window):
    load = next((c for c in descendants(window)
                 if c.getRole() == pyatspi.ROLE_PUSH_BUTTON
                 and c.name == "Charger un fichier texte délimité (Ctrl+O)"), None)
    if load is None or not press(load):
        fail("cannot press the load button")
        return
    dialog = wait_for("the open dialog", lambda: next(
        (w for w in top_levels(app) if w.name == OPEN_DIALOG_TITLE), None), 60)
    if dialog is None:
        return
    buttons = [p.name for p in descendants(dialog) if p.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    # Qt's own French texts: they show only when its French catalogue loaded.
    for wanted in ("Ouvrir", "Annuler", "Dossier parent"):
        if wanted not in buttons:
            fail("open dialog lacks the button %r (it has %r)" % (wanted, buttons))
    cancel = next((p for p in descendants(dialog)
                   if p.getRole() == pyatspi.ROLE_PUSH_BUTTON and p.name == "Annuler"), None)
    if cancel is not None:
        press(cancel)
        wait_for("the open dialog to close",
                 lambda: not any(w.name == OPEN_DIALOG_TITLE for w in top_levels(app)), 30)


def check_window_icon(display):
    env = dict(os.environ, DISPLAY=display)
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True,
                          text=True, check=True).stdout
    ids = re.findall(r'^\s*(0x[0-9a-f]+) "%s"' % re.escape(CAPTION), tree, re.M)
    if not ids:
        fail("no X window named %r" % CAPTION)
        return
    sizes = []
    for window_id in ids:
        icon = subprocess.run(["xprop", "-id", window_id, "_NET_WM_ICON"], env=env,
                              capture_output=True, text=True).stdout
        sizes += re.findall(r"Icon \((\d+) x (\d+)\)", icon)
    if not sizes:
        fail("the main window carries no icon (_NET_WM_ICON)")


def start_x_server():
    """Starts Xvfb on the first free display; returns (process, display)."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        xvfb.kill()
        sys.exit("Xvfb did not start")
    return xvfb, ":" + number


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--message-box", action="store_true")
    parser.add_argument("--file-dialog", action="store_true")
    parser.add_argument("--window-icon", action="store_true")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        sys.exit("run me inside dbus-run-session")

    xvfb, display = start_x_server()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    log = tempfile.TemporaryFile(mode="w+")
    program = subprocess.Popen(args.command, env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        def registered():
            if program.poll() is not None:
                raise ProgramEnded()
            return application_of(program.pid)
        app = wait_for("the program on the accessibility bus", registered, 120)
        if app is not None:
            window = check_window(app)
            if window is not None and args.window_icon:
                check_window_icon(display)
            if window is not None and args.file_dialog:
                check_file_dialog(app, window)
            if window is not None and args.message_box:
                check_message_box(app, window)
            if program.poll() is not None:
                raise ProgramEnded()
    except ProgramEnded:
        fail("the program ended with status %d" % program.returncode)
    finally:
        if program.poll() is None:
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(30)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        xvfb.terminate()
        xvfb.wait()
    if failures:
        log.seek(0)
        print("--- program output ---\n" + log.read())
        return 1
    print("AT-SPI checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
