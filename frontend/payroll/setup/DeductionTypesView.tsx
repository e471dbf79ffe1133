import { PayItemTypesView } from './PayItemTypesView';

export default function DeductionTypesView() {
  return (
    <PayItemTypesView
      kind="deductions"
      words={{
        title: 'Deduction Types',
        subtitle: 'Manage payroll deduction types (fixed amounts or percentages)',
        newButton: ' New Deduction',
        cardTitle: 'Configured Deductions',
        cardText: 'List of deduction types available to payroll',
        empty: 'No deduction types configured.',
        newTitle: 'New Deduction',
        editTitle: 'Edit Deduction',
        newText: 'Create a new deduction type used in payroll calculations',
        editText: 'Update deduction type',
        created: 'Deduction created',
        updated: 'Deduction updated',
        deleteQuestion: 'Soft-delete this deduction type?',
        deleted: 'Deduction removed',
        loadFailed: 'Failed to load deduction types',
      }}
    />
  );
}
