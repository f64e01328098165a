import { useState } from 'react';
import { useApp } from '../../engine/app-state';
import type { Access, ConnectResult, Connection } from '../../engine/types';
import { useAsync } from '../../engine/useAsync';
import { failureText } from '../../shell/kit/failure';
import { ErrorState, SkeletonRows } from '../../shell/kit/states';
import { Topbar } from '../../shell/kit/Topbar';
import { BackupCard } from './BackupCard';
import { ConnectionRow } from './ConnectionRow';
import { accessNeedsApply, appliedToast, clientLabel, effectiveAccess } from './connectionLogic';
import { PairBrowserCard } from './PairBrowserCard';
import { ResultCard } from './ResultCard';

/** The AI clients of this PC, backups and paired browsers. */
export function Connections() {
  const { api, toast } = useApp();
  const list = useAsync(() => api.connections(), [api]);
  const [busy, setBusy] = useState<string | null>(null);
  const [result, setResult] = useState<ConnectResult | null>(null);
  const [chosen, setChosen] = useState<Record<string, Access>>({});

  async function applyConnection(connection: Connection, disconnect: boolean, access = effectiveAccess(connection, chosen)) {
    const label = clientLabel(connection);
    setBusy(connection.client);
    try {
      const answer = disconnect
        ? await api.disconnect(connection.client)
        : await api.connect(connection.client, { hooks: true, access });
      setResult(answer);
      toast(appliedToast(label, disconnect, access), 'ok');
      list.reload();
    } catch (failure) {
      toast(failureText(failure), 'bad');
    } finally {
      setBusy((current) => (current === connection.client ? null : current));
    }
  }

  function chooseAccess(connection: Connection, access: Access) {
    setChosen((previous) => ({ ...previous, [connection.client]: access }));
    if (accessNeedsApply(connection, access)) void applyConnection(connection, false, access);
  }

  return (
    <>
      <Topbar title="Connections" crumb="Your AI apps" />
      <div className="page">
        <div className="stack connections">
          <p className="muted conn-intro">
            Connect each AI once. From then on it reads your project's brief before it starts and writes down what it
            did, so the next AI picks up where it left off. Settings are backed up before any change.
          </p>
          <section className="card" aria-label="AI apps">
            {/* A failed reload shows its error, not rows that may no longer hold. */}
            {list.loading && (list.data === null || list.error !== null) && (
              <div className="card-pad">
                <SkeletonRows rows={5} />
              </div>
            )}
            {!list.loading && list.error !== null && <ErrorState error={list.error} onRetry={list.reload} />}
            {list.error === null && list.data?.map((connection) => (
              <ConnectionRow
                key={connection.client}
                connection={connection}
                access={effectiveAccess(connection, chosen)}
                busy={busy === connection.client}
                onApply={(disconnect) => void applyConnection(connection, disconnect)}
                onChooseAccess={(access) => chooseAccess(connection, access)}
              />
            ))}
          </section>
          {result?.connected === true && <ResultCard result={result} />}
          <BackupCard />
          <PairBrowserCard />
          <p className="small muted">
            ChatGPT and Claude on the web connect through the hosted connector, which is paused for now: projects are
            not mirrored there until cloud sync is turned back on. Disconnecting removes only the Quillanthorpe entry;
            every other setting in that app is kept.
          </p>
        </div>
      </div>
    </>
  );
}
