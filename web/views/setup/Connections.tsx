import { EmptyState } from '../../shell/states';
import { Topbar } from '../../shell/Topbar';

export function Connections() {
  return (
    <>
      <Topbar title="Connections" />
      <div className="page">
        <EmptyState title="The connections page is coming">
          The AI clients, backups and paired browsers of this PC will show here.
        </EmptyState>
      </div>
    </>
  );
}
