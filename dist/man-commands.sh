#!/bin/sh
# Writes help2man's include file for tarnwick: a COMMANDS section with each command's own
# --help, and the files the agent reads. Usage: man-commands.sh TARNWICK OUTPUT
set -eu
tarnwick="$(realpath "$1")"
out="$2"
# Run by its bare name, so its usage lines say "tarnwick" and not the build folder.
PATH="$(dirname "$tarnwick"):$PATH"
{
  echo "[COMMANDS]"
  for command in run doctor history demo sandbox-server "settings export" "settings import"; do
    echo ".SS \"tarnwick $command\""
    echo ".nf"
    # shellcheck disable=SC2086 # "settings export" is a command and its subcommand
    tarnwick $command --help | sed -e 's/\\/\\e/g' -e 's/^\./\\\&./'
    echo ".fi"
  done
  cat <<'ROFF'
[FILES]
.TP
.I $XDG_CONFIG_HOME/tarnwick/agent.conf
Options of \fBtarnwick run\fR and \fBtarnwick doctor\fR: one \fIkey\fR = \fIvalue\fR per line,
each key a long option without its dashes (\fBurl\fR, \fBport\fR, \fBallow\-origin\fR,
\fBtrust\fR, \fBwine\-prefix\fR \&...); a repeatable option is repeated, a line starting
with # is a comment. An option given on the command line wins over the file's.
.TP
.I $XDG_CONFIG_HOME/tarnwick/settings.db
The settings database.
.TP
.I $XDG_CONFIG_HOME/tarnwick/history.db
The order history beside the settings database: each step an order and its report took,
kept \fBhistory\-days\fR days (90) after its last one; \fBtarnwick history\fR lists it.
.TP
.I $XDG_DATA_HOME/tarnwick/drive_c
Drive C: unless \fB\-\-drives\fR or \fB\-\-wine\-prefix\fR maps the drives.
.TP
.I /usr/lib/systemd/user/tarnwick.service
The user service that runs the agent in the graphical session
(\fBjournalctl \-\-user \-u tarnwick\fR shows its console).
[EXIT STATUS]
0 on success; 1 when the agent fails or a doctor check fails; 2 for a refused option or
agent.conf line.
ROFF
} >"$out"
