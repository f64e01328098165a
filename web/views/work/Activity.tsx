import { useEffect, useMemo, useState } from 'react';
import type { SavedFile } from '../../engine/adapter';
import { useApp } from '../../engine/app-state';
import { useAsync } from '../../engine/useAsync';
import { toCsv } from '../../shell/kit/csv';
import { failureText } from '../../shell/kit/failure';
import { IconDownload } from '../../shell/kit/icons';
import { Topbar } from '../../shell/kit/Topbar';
import {
  activityCsvRows,
  activityFileName,
  filterLines,
  LAST_VISIT_KEY,
  mergeTimelines,
  noFilters,
  readLastVisit,
  type ActivityFilters,
} from './activity/activity';
import { Figures } from './activity/Figures';
import { SinceLastVisit } from './activity/SinceLastVisit';
import { TimelineCard } from './activity/TimelineCard';

function rememberVisit(): void {
  try {
    window.localStorage.setItem(LAST_VISIT_KEY, new Date().toISOString());
  } catch {
    // Without storage the next visit counts the last 7 days again.
  }
}

/** Who did what in every project, what the briefs cost and saved, and the export. */
export function Activity() {
  const { api, adapter, projects, writeTick, toast } = useApp();
  const [lastVisit] = useState(() => readLastVisit(window.localStorage));
  const [filters, setFilters] = useState<ActivityFilters>(noFilters);
  useEffect(() => rememberVisit, []);

  const slugs = projects.map((project) => project.slug);
  const slugKey = slugs.join(',');
  const changes = useAsync(() => api.changes(lastVisit), [lastVisit]);
  const stats = useAsync(() => api.stats(30), [writeTick]);
  const timeline = useAsync(
    async () =>
      mergeTimelines(
        await Promise.all(slugs.map(async (slug) => ({ slug, entries: (await api.timeline(slug, 200))?.entries }))),
      ),
    [slugKey, writeTick],
  );
  const lines = useMemo(() => filterLines(timeline.data ?? [], filters), [timeline.data, filters]);

  const [saved, setSaved] = useState<SavedFile | null>(null);
  const exportActivityCsv = async () => {
    try {
      const file = await adapter.saveText(activityFileName(), toCsv(activityCsvRows(lines)), 'text/csv');
      if (!file) return;
      setSaved(file);
      toast(`Saved ${file.file}`, 'ok');
    } catch (error) {
      toast(`The export was not saved: ${failureText(error)}`, 'bad');
    }
  };
  const showSaved = (path: string) => {
    adapter.showInFolder?.(path).catch((error: unknown) => toast(failureText(error), 'bad'));
  };

  return (
    <>
      <Topbar title="Activity" crumb="Who did what, and what it saved">
        <button type="button" className="btn ghost" disabled={lines.length === 0} onClick={exportActivityCsv}>
          <IconDownload /> Export CSV
        </button>
        {saved && adapter.showInFolder && (
          <button type="button" className="btn ghost" title={saved.path} onClick={() => showSaved(saved.path)}>
            Show in folder
          </button>
        )}
      </Topbar>
      <div className="page">
        <SinceLastVisit lastVisit={lastVisit} changes={changes} />
        <Figures stats={stats} />
        <TimelineCard timeline={timeline} lines={lines} filters={filters} onFilters={setFilters} />
      </div>
    </>
  );
}
