"""A PostgreSQL server of a test's own: initdb and pg_ctl in a scratch
directory, listening on a Unix socket in a private directory only (no TCP).
As root, initdb refuses to run, so the server then runs as the unprivileged
user "nobody", which owns the scratch directory."""

import glob
import os
import pwd
import shutil
import subprocess
import tempfile
import uuid


def server_binaries():
    """The bin directory of the newest installed server, or None."""
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"),
                   key=lambda p: [int(x) for x in p.split("/")[4].split(".") if x.isdigit()])
    return os.path.dirname(found[-1]) if found else None


class PgServer:
    def __init__(self, bindir):
        self.bindir = bindir
        self.scratch = tempfile.mkdtemp(prefix="sesmark-pg-")
        self.data = os.path.join(self.scratch, "data")
        self.socket_dir = os.path.join(self.scratch, "socket")
        self.log = os.path.join(self.scratch, "server.log")
        self.user = None
        if os.geteuid() == 0:
            self.user = "nobody"
            nobody = pwd.getpwnam("nobody")
            # The scratch directory is the server's; its parent stays root's.
            os.chown(self.scratch, nobody.pw_uid, nobody.pw_gid)
        os.chmod(self.scratch, 0o700)
        self._run(["mkdir", "-m", "700", self.socket_dir])

    def _run(self, argv, **kw):
        if self.user:
            argv = ["runuser", "-u", self.user, "--"] + argv
        env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
        return subprocess.run(argv, check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              cwd=self.scratch, env=env, **kw)

    def start(self):
        self._run([os.path.join(self.bindir, "initdb"), "-D", self.data, "-A", "trust",
                   "-U", "archive", "-E", "UTF8", "--no-locale", "--no-sync"])
        options = "-k {} -c listen_addresses='' -c fsync=off -c max_connections=60".format(
            self.socket_dir)
        self._run([os.path.join(self.bindir, "pg_ctl"), "-D", self.data, "-l", self.log,
                   "-o", options, "-w", "start"])

    def stop(self):
        try:
            self._run([os.path.join(self.bindir, "pg_ctl"), "-D", self.data, "-m", "immediate",
                       "-w", "stop"])
        except subprocess.CalledProcessError:
            pass
        shutil.rmtree(self.scratch, ignore_errors=True)

    def uri(self, database="postgres"):
        return "postgresql:///{}?host={}&user=archive".format(database, self.socket_dir)

    def new_database(self):
        name = "t_" + uuid.uuid4().hex[:12]
        self._run([os.path.join(self.bindir, "psql"), "-h", self.socket_dir, "-U", "archive",
                   "-d", "postgres", "-q", "-c", "CREATE DATABASE " + name])
        return self.uri(name)
