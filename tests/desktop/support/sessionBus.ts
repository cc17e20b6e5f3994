// A private D-Bus session bus, so that tests can show the program behaves the same with one.
import { spawn, type ChildProcess } from "node:child_process";

export interface SessionBus {
  address: string;
  stop(): Promise<void>;
}

export function startSessionBus(): Promise<SessionBus> {
  return new Promise((resolve, reject) => {
    const daemon: ChildProcess = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
      stdio: ["ignore", "pipe", "ignore"],
    });
    const timer = setTimeout(() => reject(new Error("dbus-daemon did not start")), 10_000);
    daemon.once("error", reject);
    daemon.stdout!.once("data", (chunk: Buffer) => {
      clearTimeout(timer);
      resolve({
        address: chunk.toString().trim(),
        stop: () =>
          new Promise<void>((done) => {
            if (daemon.exitCode !== null) return done();
            daemon.once("exit", () => done());
            daemon.kill("SIGTERM");
          }),
      });
    });
  });
}
