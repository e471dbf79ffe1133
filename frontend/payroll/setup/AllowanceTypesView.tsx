import { PayItemTypesView } from './PayItemTypesView';

export default function AllowanceTypesView() {
  return (
    <PayItemTypesView
      kind="allowances"
      words={{
        title: 'Allowance Types',
        subtitle: 'Manage payroll allowance types (fixed amounts or percentages)',
        newButton: ' New Allowance',
        cardTitle: 'Configured Allowances',
        cardText: 'List of allowance types available to payroll',
        empty: 'No allowance types configured.',
        newTitle: 'New Allowance',
        editTitle: 'Edit Allowance',
        newText: 'Create a new allowance type used in payroll calculations',
        editText: 'Update allowance type',
        created: 'Allowance created',
        updated: 'Allowance updated',
        deleteQuestion: 'Soft-delete this allowance type?',
        deleted: 'Allowance removed',
        loadFailed: 'Failed to load allowance types',
      }}
    />
  );
}
