import { useState } from 'react';
import { useApp } from '../../engine/app-state';
import { EmptyState } from '../../shell/kit/states';
import { Topbar } from '../../shell/kit/Topbar';
import { useCurrentProject } from '../../shell/kit/useCurrentProject';
import { ProjectChecks } from './health/ProjectChecks';
import { ThisPc } from './health/ThisPc';

/** A project's hygiene report with its fixes, and the engine's checks of this PC. */
export function Health() {
  const { projects } = useApp();
  const current = useCurrentProject();
  const [chosen, setChosen] = useState<string | null>(null);
  const slug = chosen ?? current;
  return (
    <>
      <Topbar title="Health" crumb="Keep every project trustworthy">
        {projects.length > 1 && (
          <select
            aria-label="Project"
            className="project-select"
            value={slug ?? ''}
            onChange={(event) => setChosen(event.target.value)}
          >
            {projects.map((project) => (
              <option key={project.slug} value={project.slug}>
                {project.title}
              </option>
            ))}
          </select>
        )}
      </Topbar>
      <div className="page health-page">
        {slug ? (
          <ProjectChecks key={slug} slug={slug} />
        ) : (
          <EmptyState title="No project yet">Create a project first; its health shows here.</EmptyState>
        )}
        <ThisPc />
      </div>
    </>
  );
}
