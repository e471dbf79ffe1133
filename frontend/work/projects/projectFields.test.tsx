// @vitest-environment jsdom
// Each project field the create dialog shows lands in its own key of the body it sends.
import { afterEach, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';

const workApi = {
  listClients: vi.fn(async () => []),
  listEmployees: vi.fn(async () => [{ id: 9, full_name: 'Sipho Dlamini' }]),
  createProject: vi.fn(async () => ({ success: true, data: { id: 1 } })),
};
vi.mock('../api', async (importOriginal) => ({ ...(await importOriginal<typeof import('../api')>()), workApi }));

const { default: ProjectCreateDialog } = await import('./ProjectCreateDialog');

afterEach(cleanup);

it('sends status, priority, manager and the three dates under their own names', async () => {
  const onCreated = vi.fn();
  render(<ProjectCreateDialog open portfolioId={4} onClose={() => {}} onCreated={onCreated} />);
  fireEvent.change(screen.getByLabelText('Project Name *'), { target: { value: 'Website' } });
  fireEvent.click(screen.getByRole('button', { name: 'Show Full' }));
  const change = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
  change('Status', 'on_hold');
  change('Priority', 'high');
  await screen.findByRole('option', { name: 'Sipho Dlamini' });
  change('Project Manager', '9');
  change('Start Date', '2026-01-05');
  change('End Date', '2026-02-06');
  change('Deadline', '2026-03-07');
  fireEvent.click(screen.getByRole('button', { name: 'Create Project' }));

  await vi.waitFor(() => expect(onCreated).toHaveBeenCalled());
  expect(workApi.createProject).toHaveBeenCalledWith(
    4,
    expect.objectContaining({
      name: 'Website',
      status: 'on_hold',
      priority: 'high',
      manager_id: 9,
      start_date: '2026-01-05',
      end_date: '2026-02-06',
      deadline: '2026-03-07',
    }),
  );
});
