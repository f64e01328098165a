import { useApp } from '../../../engine/app-state';
import { useAsync } from '../../../engine/useAsync';
import { failureText } from '../../../shell/kit/failure';
import { IconCheck } from '../../../shell/kit/icons';
import { ErrorState, SkeletonRows } from '../../../shell/kit/states';
import { FindingRows } from './FindingRows';
import { finishFromHealth, hygieneLists } from './hygiene';
import { StatTile } from './StatTile';
import { useBusy } from './useBusy';

const FIXED_SAFELY = 'Done. Conflict notes are open for you to decide; replaced decisions are archived.';

/** The five counters and the findings of one project, with their fixes. */
export function ProjectChecks({ slug }: { slug: string }) {
  const { api, projects, toast, writeTick } = useApp();
  const hygiene = useAsync(() => api.hygiene(slug), [slug, writeTick]);
  const [busy, run] = useBusy();
  const lists = hygiene.data ? hygieneLists(hygiene.data) : null;
  const title = projects.find((project) => project.slug === slug)?.title || slug;

  const runHygieneAction = (key: string, call: () => Promise<unknown>, success: string) =>
    run(key, call).then(
      () => {
        toast(success, 'ok');
        hygiene.reload();
      },
      (error: unknown) => toast(failureText(error), 'bad'),
    );

  let body;
  if (hygiene.error) body = <ErrorState error={hygiene.error} onRetry={hygiene.reload} />;
  else if (!lists)
    body = (
      <div className="card-pad">
        <SkeletonRows rows={4} />
      </div>
    );
  else if (lists.total === 0)
    body = (
      <p className="card-pad muted">
        Nothing is stale, contradictory or too long. Every AI reading this project gets an accurate picture.
      </p>
    );
  else
    body = (
      <FindingRows
        slug={slug}
        lists={lists}
        busy={busy}
        onFinish={(id, item) =>
          runHygieneAction(id, () => api.finishTask(slug, id, finishFromHealth(item)), `Finished ${id}.`)
        }
        onArchive={(id) => runHygieneAction(id, () => api.archive(slug, id, 'superseded'), `Archived ${id}.`)}
      />
    );

  return (
    <>
      <div className="stat-tiles five">
        <StatTile k="Out of date" v={lists?.stale.length} hint="Files nobody has touched while the work moved on" />
        <StatTile k="Possible conflicts" v={lists?.contradictions.length} hint="Two accepted decisions on the same subject" />
        <StatTile k="Too long" v={lists?.oversize.length} hint="Files an AI would struggle to read whole" />
        <StatTile k="Replaced, not archived" v={lists?.superseded.length} hint="Old decisions that still show as current" />
        <StatTile k="Blocked but done" v={lists?.blockedButDone.length} hint="Blocked tasks whose plan item is already ticked" />
      </div>
      <section className="card" aria-label="Project checks">
        <div className="card-head">
          <h2>{title}</h2>
          <span className="spacer" />
          {lists && lists.total === 0 && (
            <span className="pill ok">
              <IconCheck size={13} /> All clear
            </span>
          )}
          {lists && lists.safeFixes > 0 && (
            <button
              type="button"
              className="btn primary sm"
              disabled={busy === 'hyg'}
              onClick={() => runHygieneAction('hyg', () => api.hygieneFix(slug), FIXED_SAFELY)}
            >
              {busy === 'hyg' ? 'Fixing…' : `Fix ${lists.safeFixes} safely`}
            </button>
          )}
        </div>
        {body}
      </section>
    </>
  );
}
