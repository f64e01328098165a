import { useParams } from 'react-router';
import { EmptyState } from '../../shell/states';
import { Topbar } from '../../shell/Topbar';

export function Cluster() {
  const { slug } = useParams();
  return (
    <>
      <Topbar title="Cluster" crumb={slug} />
      <div className="page">
        <EmptyState title="The cluster map is coming">
          Each project will show here as a live map of its files, with the AIs at work moving between them.
        </EmptyState>
      </div>
    </>
  );
}
